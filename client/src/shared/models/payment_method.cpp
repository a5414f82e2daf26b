/*
 * Reads an organization's payment methods and their interest bands from backend rows, and writes
 * the bands back as JSON. Identity texts and every band key are required and throw StateError when
 * absent. Flags and the installment count fall back to defaults. rateFor then picks the interest
 * for an installment count from the bands in list order.
 */
#include "shared/models/payment_method.h"

#include "shared/models/catalog_values.h"

#include <QHash>

#include <cmath>

namespace {

int truncated(double value)
{
    // Drops the fraction toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int>(std::trunc(value));
}

} // namespace

InterestRule InterestRule::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Faixa de juros");
    InterestRule rule;
    rule.min = truncated(requiredNumber(json, QLatin1String("min"), record));
    rule.max = truncated(requiredNumber(json, QLatin1String("max"), record));
    rule.rate = requiredNumber(json, QLatin1String("rate"), record);
    return rule;
}

QJsonObject InterestRule::toJson() const
{
    // Writes the same three keys fromJson reads, so a list saved through interestConfigJson reads
    // back as equal bands.
    return {
        {QStringLiteral("min"), min}, {QStringLiteral("max"), max}, {QStringLiteral("rate"), rate}};
}

QJsonArray interestConfigJson(const QList<InterestRule> &rules)
{
    QJsonArray list;
    for (const InterestRule &rule : rules)
        list.append(rule.toJson());
    return list;
}

PaymentMethod PaymentMethod::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Forma de pagamento");
    PaymentMethod method;
    method.id = requiredText(json, QLatin1String("id"), record);
    method.code = requiredText(json, QLatin1String("code"), record);
    method.label = requiredText(json, QLatin1String("label"), record);
    // A row without active counts as active, while the other flags default to off.
    method.active = json.value(QLatin1String("active")).toBool(true);
    method.isSystem = json.value(QLatin1String("is_system")).toBool(false);
    method.isCredit = json.value(QLatin1String("is_credit")).toBool(false);
    // A missing count means a single payment; a fractional one loses its fraction.
    method.maxInstallments
        = optionalInteger(json.value(QLatin1String("max_installments"))).value_or(1);
    for (const QJsonValue &band : json.value(QLatin1String("interest_config")).toArray()) {
        // Entries that are not objects are skipped, but an object band missing a key throws and
        // fails the whole method.
        if (band.isObject())
            method.interestConfig.append(InterestRule::fromJson(band.toObject()));
    }
    method.interestAbsorbedByStore
        = json.value(QLatin1String("interest_absorbed_by_store")).toBool(false);
    method.pixKey = optionalText(json.value(QLatin1String("pix_key")));
    method.pixKeyType = optionalText(json.value(QLatin1String("pix_key_type")));
    return method;
}

double PaymentMethod::rateFor(int installments) const
{
    for (const InterestRule &band : interestConfig) {
        // With bands 1–3 at 0 and 3–6 at 2.5, three installments match the first band and give 0,
        // since an overlap goes to the earlier band.
        if (band.min <= installments && installments <= band.max)
            return band.rate;
    }
    return 0;
}

QString paymentMethodLabel(const QString &code)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("cash"), QStringLiteral("Dinheiro")},
        {QStringLiteral("pix"), QStringLiteral("PIX")},
        {QStringLiteral("transfer"), QStringLiteral("Transferência")},
        {QStringLiteral("other"), QStringLiteral("Outros")},
        {QStringLiteral("pending"), QStringLiteral("Pendente")},
        {QStringLiteral("credit"), QStringLiteral("Crédito")},
        {QStringLiteral("debit"), QStringLiteral("Débito")},
    };
    // A code without an entry is its own label, so a custom code such as "voucher" shows as
    // "voucher".
    return labels.value(code, code);
}
