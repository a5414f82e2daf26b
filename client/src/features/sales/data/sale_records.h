#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One stored line of a sale: a product or a service, at the unit price the backend charged.
struct SaleItem
{
    std::optional<QString> productName;
    double quantity = 0;
    double unitPrice = 0;
    // The line amount as the backend stored it, its discount taken off.
    double subtotal = 0;
    double discount = 0;
    // Frozen when the sale was made; none on rows from before costs were kept.
    std::optional<double> unitCost;
    // The service's name when sold, or its current name when no snapshot was kept.
    std::optional<QString> serviceName;

    static SaleItem fromJson(const QJsonObject &json);

    // The service's name, else a non-empty product name; none leaves the fallback to the screen.
    std::optional<QString> displayName() const;
};

// One installment of a credit sale.
struct SaleInstallment
{
    int installmentNumber = 0;
    double amount = 0;
    QDateTime dueDate;
    // "pending", "paid", "overdue" or "canceled".
    QString status = QStringLiteral("pending");

    static SaleInstallment fromJson(const QJsonObject &json);
};

// One sale as the backend stored it. Totals are in reais: `total` after every discount and
// without interest; what a credit customer pays is `installmentTotal`.
struct Sale
{
    QString id;
    // The customer's current name, or the one kept on the sale once the customer was deleted.
    std::optional<QString> customerName;
    std::optional<QString> customerNameSnapshot;
    std::optional<QString> sellerName;
    std::optional<QString> sellerPhotoPath;
    double total = 0;
    // A payment code (paymentMethodLabel gives its words).
    QString paymentMethod = QStringLiteral("pending");
    // "completed" or "canceled".
    QString status = QStringLiteral("completed");
    std::optional<QString> cancelJustification;
    std::optional<QString> notes;
    QDateTime soldAt;
    // Empty when the read did not embed the lines (the sales list).
    QList<SaleItem> items;
    double discount = 0;
    double grossTotal = 0;
    double totalCost = 0;
    std::optional<int> installmentsCount;
    std::optional<double> installmentTotal;
    double interestAmount = 0;
    QList<SaleInstallment> installments;

    // The seller comes embedded as `seller`, or as `profiles` in reads that do not alias it.
    static Sale fromJson(const QJsonObject &json);

    bool isCompleted() const;
    // Total less cost; none for a sale read without its lines, whose cost says nothing.
    std::optional<double> profit() const;
    QString paymentMethodLabel() const;
};

// A line as the sale form hands it to the backend, which prices it: exactly one of the two
// identifiers is set.
struct SaleItemInput
{
    std::optional<QString> productId;
    std::optional<QString> serviceId;
    double quantity = 0;
    // In reais; 0 for none.
    double discount = 0;
};

// The few facts of a customer the sale form shows and links to the sale.
struct SaleCustomer
{
    QString id;
    QString name;
    std::optional<QString> document;
    std::optional<QString> photoPath;

    static SaleCustomer fromJson(const QJsonObject &json);
};
