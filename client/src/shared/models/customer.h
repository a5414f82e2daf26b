#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A person or company the shop sells to, as the customers table and its procedures return it.
// The sale form reads a lighter shape of its own (SaleCustomer).
struct Customer
{
    QString id;
    QString name;
    // CPF or CNPJ as typed; never checked.
    std::optional<QString> document;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> notes;
    // A path in the photos bucket.
    std::optional<QString> photoPath;
    // "active" or "inactive".
    QString status = QStringLiteral("active");

    bool isActive() const { return status == QLatin1String("active"); }

    static Customer fromJson(const QJsonObject &json);
};

// One sale of a customer's history; the sale's id and status travel with it but are not kept.
struct CustomerSaleEntry
{
    QDateTime soldAt;
    double total = 0;
    // The payment code as the sale stored it.
    std::optional<QString> paymentMethod;

    static CustomerSaleEntry fromJson(const QJsonObject &json);
};

// What a customer bought in all: the count of sales and their value.
struct CustomerTotals
{
    qint64 totalSales = 0;
    double totalValue = 0;

    // From the procedure's rows: the first one counts, none reads as nothing bought.
    static CustomerTotals fromRows(const QJsonValue &rows);
};
