#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A supplier as a product embeds it.
struct ProductSupplier
{
    QString id;
    QString name;
    std::optional<QString> tradeName;
    std::optional<QString> phone;
    std::optional<QString> email;

    static ProductSupplier fromJson(const QJsonObject &json);
};

// One catalog product as the products table returns it (with its embeds when asked for).
struct Product
{
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> barcode;
    std::optional<QString> sectorId;
    // Only the single-product read embeds the sector.
    std::optional<QString> sectorName;
    QString unitId;
    double currentStock = 0;
    double minStock = 0;
    double salePrice = 0;
    std::optional<double> purchasePrice;
    QString status = QStringLiteral("active");
    std::optional<QDateTime> createdAt;
    QList<ProductSupplier> suppliers;
    QString costMethod = QStringLiteral("avg");
    std::optional<double> avgCost;
    bool showInCatalog = false;
    bool createPayable = false;
    // Storage paths in display order; the first is the cover.
    QStringList imagePaths;

    static Product fromJson(const QJsonObject &json);

    bool isActive() const { return status == QLatin1String("active"); }
    std::optional<QString> coverPath() const;
    // The average cost once goods were received at a cost, else the purchase price.
    std::optional<double> costBasis() const;
    // Sale price less the cost basis; none without a cost basis or a sale price.
    std::optional<double> margin() const;
    // The margin over the cost basis, in per cent; none without a positive cost basis.
    std::optional<double> marginPercent() const;
};

// The words for a cost method ("avg", "fifo").
QString costMethodLabel(const QString &method);

// One change of a product's sale price.
struct PriceHistoryEntry
{
    double oldPrice = 0;
    double newPrice = 0;
    std::optional<QString> reason;
    std::optional<QDateTime> createdAt;

    static PriceHistoryEntry fromJson(const QJsonObject &json);
};
