/*
 * Converts between a PaymentMethod and the credit dialog's text fields. creditDraftOf writes the
 * stored numbers as texts. readCreditDraft reads the texts back into a CreditConfig or stops at
 * the first message to show.
 */
#include "features/payment_methods/credit_rules.h"

#include "shared/utils/formats.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {

// The text is trimmed first, so " 3 " gives 3. Empty text or "3a" gives no value.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// For example, 2.0 gives "2" and 2.49 gives "2,49". The 1e15 bound keeps the cast within qint64.
// Infinity fails that bound and NaN fails the trunc test, so both take the decimal path.
QString formatRate(double rate)
{
    if (rate == std::trunc(rate) && std::fabs(rate) < 1e15)
        return QString::number(static_cast<qint64>(rate));
    return QString::number(rate, 'f', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

CreditDraft creditDraftOf(const PaymentMethod &method)
{
    CreditDraft draft;
    draft.isCredit = method.isCredit;
    draft.maxInstallments = QString::number(method.maxInstallments);
    draft.interestAbsorbedByStore = method.interestAbsorbedByStore;
    for (const InterestRule &band : method.interestConfig)
        draft.bands.append(
            {QString::number(band.min), QString::number(band.max), formatRate(band.rate)});
    return draft;
}

BandTexts newBand()
{
    return {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")};
}

std::variant<CreditConfig, QString> readCreditDraft(const CreditDraft &draft)
{
    // An unreadable maximum counts as 0, which the range check rejects whenever credit is on.
    const int maximum = wholeNumber(draft.maxInstallments).value_or(0);
    if (draft.isCredit && (maximum < 1 || maximum > 12))
        return QStringLiteral("Máximo de parcelas deve ser 1 a 12.");

    CreditConfig config;
    config.isCredit = draft.isCredit;
    // With credit off, the maximum is forced to 1 whatever the field holds.
    config.maxInstallments = draft.isCredit ? maximum : 1;
    config.interestAbsorbedByStore = draft.interestAbsorbedByStore;
    // Hidden bands are neither read nor sent.
    if (!draft.isCredit)
        return config;
    for (const BandTexts &texts : draft.bands) {
        const std::optional<int> min = wholeNumber(texts.min);
        const std::optional<int> max = wholeNumber(texts.max);
        // Both ends must be whole numbers with min at least 1 and max not below min. For example,
        // "1"–"1" passes and "3"–"2" fails. The first bad band ends the read, and its texts are
        // quoted in the message.
        if (!min || !max || *min < 1 || *max < *min)
            return QStringLiteral("Faixas inválidas: use números e \"%1\" ≤ \"%2\".")
                .arg(texts.min, texts.max);
        // A rate that parseDecimalPt cannot read becomes 0 without an error.
        config.bands.append({*min, *max, parseDecimalPt(texts.rate).value_or(0)});
    }
    return config;
}
