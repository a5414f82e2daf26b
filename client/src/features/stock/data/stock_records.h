#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One receipt of goods. Entries are never deleted: a cancelled one stays with its own status.
struct StockEntry
{
    QString id;
    std::optional<QString> productName;
    std::optional<QString> productCoverPath;
    // The supplier's name, or the name it had when the entry was made if it was deleted since.
    std::optional<QString> supplierName;
    double quantity = 0;
    double unitCost = 0;
    double totalCost = 0;
    QString status = QStringLiteral("active");
    QDateTime effectiveAt;

    // Rows come with the embedded product (name and pictures) and supplier (name).
    static StockEntry fromJson(const QJsonObject &json);

    bool isActive() const;
};

// One change of stock outside receipts: an exit for internal use, an adjustment to a count, a
// sale's withdrawal, or the reversal of one of them.
struct StockMovement
{
    QString id;
    std::optional<QString> productName;
    std::optional<QString> productCoverPath;
    QString origin = QStringLiteral("internal");
    // For an exit the quantity taken out; for an adjustment the signed difference between the
    // count and the stock before it.
    double quantity = 0;
    std::optional<QString> withdrawalSectorName;
    // The record that generated the movement (a sale); none for internal movements.
    std::optional<QString> referenceId;
    QDateTime effectiveAt;
    // Set once the movement was reversed; a movement is reversed at most once.
    std::optional<QDateTime> reversedAt;

    // Rows come with the embedded product (name and pictures) and withdrawal sector (name).
    static StockMovement fromJson(const QJsonObject &json);

    // Only internal exits not reversed yet can be reversed from the stock page: a sale's
    // movements follow the sale.
    bool isReversibleExit() const;
};
