#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Money that came in or went out, or is expected to (a sale to be paid later). Movements are
// never edited: settling, reversing and cancelling change their status on the backend.
struct FinancialMovement
{
    QString id;
    // "in" or "out".
    QString movementType;
    std::optional<QString> categoryName;
    // Positive, in reais; the type gives the direction.
    double amount = 0;
    QString description;
    // "manual", "stock_entry", "sale", "reversal", "correction", "payable_payment" or
    // "receivable_payment".
    QString origin = QStringLiteral("manual");
    // The record that generated the movement (the sale, for origin "sale").
    std::optional<QString> referenceId;
    // The embedded name, or the name kept when the supplier or customer was deleted since.
    std::optional<QString> supplierName;
    std::optional<QString> customerName;
    // "posted", "pending", "reversed" or "canceled".
    QString status = QStringLiteral("posted");
    std::optional<QString> notes;
    QDateTime movementAt;
    std::optional<QDate> dueDate;
    // The payment code (a payment method's code).
    std::optional<QString> paymentMethod;

    // Rows come with the embedded category, supplier and customer names.
    static FinancialMovement fromJson(const QJsonObject &json);

    bool isSale() const { return origin == QLatin1String("sale"); }
    bool isIn() const { return movementType == QLatin1String("in"); }
    bool isPending() const { return status == QLatin1String("pending"); }
    bool isReversed() const { return status == QLatin1String("reversed"); }
};

// Money the organization owes.
struct AccountPayable
{
    QString id;
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    QString description;
    double amount = 0;
    std::optional<QDate> dueDate;
    // "pending", "paid", "overdue" or "canceled".
    QString status = QStringLiteral("pending");
    std::optional<QString> notes;
    // Set on a salary made from a salary configuration; its amount is masked while salaries
    // are hidden.
    std::optional<QString> salaryConfigId;
    // Shared by the installments of one series; none for a single payable.
    std::optional<QString> referenceId;

    static AccountPayable fromJson(const QJsonObject &json);
};

// Money owed to the organization.
struct AccountReceivable
{
    QString id;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    QString description;
    double amount = 0;
    std::optional<QDate> dueDate;
    // "pending", "received", "overdue" or "canceled".
    QString status = QStringLiteral("pending");
    std::optional<QString> notes;

    static AccountReceivable fromJson(const QJsonObject &json);
};

// Classifies movements and accounts of one direction only.
struct FinancialCategory
{
    QString id;
    QString name;
    // "in" or "out".
    QString movementType;
    // Every organization has it; it cannot be edited or switched off.
    bool isSystem = false;
    // "active" or "inactive".
    QString status = QStringLiteral("active");

    static FinancialCategory fromJson(const QJsonObject &json);

    bool isActive() const { return status == QLatin1String("active"); }
};

// The closed summary of a period.
struct FinancialClosing
{
    QString id;
    QDateTime periodStart;
    QDateTime periodEnd;
    double totalIn = 0;
    double totalOut = 0;
    double balance = 0;
    // "closed" or "reversed".
    QString status = QStringLiteral("closed");

    static FinancialClosing fromJson(const QJsonObject &json);
};

// What the financial lists, counts and sums are narrowed to; each field applies only when set,
// and only on the operations that read it (movements: all; accounts: period and status).
struct FinancialFilter
{
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<QString> movementType;
    std::optional<QString> categoryId;
    std::optional<QString> status;

    friend bool operator==(const FinancialFilter &, const FinancialFilter &) = default;
};

// The money of the movements a filter matches, added up exactly.
struct MovementTotals
{
    double in = 0;
    double out = 0;
    double balance = 0;
};
