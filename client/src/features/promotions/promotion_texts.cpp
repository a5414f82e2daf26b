/*
 * Builds the texts of a promotions-list row from a Promotion and the instant the list was drawn:
 * the discount, the products covered, the period with a state word, and whether the promotion runs
 * now. The state word and the running test both rest on isActive and Promotion::isValidAt, so for
 * the same `now` a green tag always comes with "vigente".
 */
#include "features/promotions/promotion_texts.h"

#include "shared/models/promotion.h"
#include "shared/utils/formats.h"

#include <QStringList>

#include <cmath>

QString percentText(double percent)
{
    // Whole values print as integers; the 1e15 bound keeps the cast to qint64 in range. Example:
    // 10.0 gives "10".
    if (percent == std::trunc(percent) && std::abs(percent) < 1e15)
        return QString::number(static_cast<qint64>(percent));
    // Fixed notation: the shortest form would write 0.00001 with an exponent.
    QString text = QString::number(percent, 'f', 6);
    // Six decimals, then trailing zeros stripped: 7.5 becomes "7.500000", then "7.5", then "7,5";
    // 0.00001 becomes "0.000010", then "0.00001".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // A value that rounds away at six decimals, like 2.0000001, becomes "2.000000", loses every
    // zero, and here the bare point goes too, giving "2".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString promotionDiscountText(const Promotion &promotion)
{
    // Any discountType other than "percent" is shown as money.
    if (promotion.discountType == QLatin1String("percent"))
        return percentText(promotion.discountValue) + QStringLiteral("% de desconto");
    return formatMoney(promotion.discountValue) + QStringLiteral(" de desconto");
}

QString promotionScopeText(const Promotion &promotion)
{
    if (promotion.appliesToAllProducts)
        return QStringLiteral("Todos os produtos");
    if (promotion.productNames.isEmpty())
        return QStringLiteral("Nenhum produto vinculado");
    return promotion.productNames.join(QStringLiteral(", "));
}

bool promotionIsRunning(const Promotion &promotion, const QDateTime &now)
{
    return promotion.isActive && promotion.isValidAt(now);
}

QString promotionPeriodText(const Promotion &promotion, const QDateTime &now)
{
    // Each instant is turned to local time before formatting; a missing one is passed on to
    // formatDate as nullopt.
    const auto localDate = [](const std::optional<QDateTime> &instant) {
        return formatDate(instant ? std::optional<QDateTime>(instant->toLocalTime())
                                  : std::nullopt);
    };
    QString period;
    // isUnlimited wins over any dates. Without an end only the start is shown, and with an end
    // both are.
    if (promotion.isUnlimited)
        period = QStringLiteral("Vigência ilimitada");
    else if (!promotion.endsAt)
        period = QStringLiteral("a partir de ") + localDate(promotion.startsAt);
    else
        period
            = localDate(promotion.startsAt) + QStringLiteral(" → ") + localDate(promotion.endsAt);

    QString state;
    if (!promotion.isActive)
        state = QStringLiteral("inativa");
    else if (promotion.isValidAt(now))
        state = QStringLiteral("vigente");
    else
        state = QStringLiteral("aguardando/encerrada");
    return period + QStringLiteral(" • ") + state;
}
