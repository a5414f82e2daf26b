#pragma once

#include "shared/models/customer.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the customer form saves: the name trimmed, every other text trimmed or none when blank.
struct CustomerFields
{
    QString name = {};
    std::optional<QString> document = {};
    std::optional<QString> phone = {};
    std::optional<QString> email = {};
    std::optional<QString> address = {};
    std::optional<QString> notes = {};

    friend bool operator==(const CustomerFields &, const CustomerFields &) = default;
};

// Which sales a customer's history lists: the last `days` days, or the calendar period from
// `start` to `end` (both included) when one is chosen; `order` is "date_desc", "date_asc",
// "total_desc" or "total_asc".
struct CustomerHistoryQuery
{
    std::optional<int> days = 30;
    std::optional<QDate> start = {};
    std::optional<QDate> end = {};
    QString order = QStringLiteral("date_desc");
};

// Customers of the organization: read from the table, written only through the backend's
// procedures, which check the permission.
class CustomersRepository : public BaseRepository
{
public:
    explicit CustomersRepository(SupabaseClient *client = nullptr);

    // By name; only the active ones unless told otherwise.
    QCoro::Task<QList<Customer>> listCustomers(bool onlyActive = true) const;
    QCoro::Task<QList<Customer>> listAllCustomers() const;
    QCoro::Task<Customer> createCustomer(CustomerFields fields) const;
    QCoro::Task<Customer> updateCustomer(QString customerId, CustomerFields fields) const;
    QCoro::Task<void> setCustomerStatus(QString customerId, QString status) const;
    // None removes the photo.
    QCoro::Task<void> setCustomerPhoto(QString customerId, std::optional<QString> photoPath) const;
    QCoro::Task<void> deleteCustomer(QString customerId) const;
    QCoro::Task<CustomerTotals> customerTotals(QString customerId) const;
    // In the order asked for.
    QCoro::Task<QList<CustomerSaleEntry>> customerSalesHistory(QString customerId,
                                                               CustomerHistoryQuery query) const;
};

// The procedures' arguments, apart so their exact shape can be checked without a backend.
namespace customer_params {
QJsonObject fields(const CustomerFields &fields);
QJsonObject update(const QString &customerId, const CustomerFields &fields);
QJsonObject history(const QString &customerId, const CustomerHistoryQuery &query);
} // namespace customer_params
