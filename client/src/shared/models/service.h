#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Something a shop sells without stock (a haircut, a repair): a cost and a sale price, both in
// reais. Sales list services next to products.
struct Service
{
    QString id;
    QString name;
    std::optional<QString> document;
    double costPrice = 0;
    double salePrice = 0;
    // A storage path of the photos bucket.
    std::optional<QString> photoPath;
    std::optional<QString> notes;
    QString status = QStringLiteral("active");

    static Service fromJson(const QJsonObject &json);

    bool isActive() const;
    // What one sale of the service earns; negative when it costs more than it sells for.
    double unitProfit() const;
};

// What a service has sold: distinct sales, their revenue and profit.
struct ServiceTotals
{
    qint64 totalSales = 0;
    double totalRevenue = 0;
    double totalProfit = 0;

    // Each figure 0 when missing.
    static ServiceTotals fromJson(const QJsonObject &json);
};
