#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// What the promotion dialog hands back and the promotion procedures take: the whole promotion
// as the user left it.
struct PromotionFormData
{
    QString name;
    // "value" (an amount in reais) or "percent".
    QString discountType = QStringLiteral("value");
    double discountValue = 0;
    bool isUnlimited = false;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    bool appliesToAllProducts = false;
    QStringList productIds;
};

Q_DECLARE_METATYPE(PromotionFormData)
