#pragma once

#include "features/financial/data/financial_records.h"
#include "features/products/data/products_repository.h"
#include "shared/models/catalog_registers.h"
#include "shared/models/payment_method.h"
#include "shared/repositories/base_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A manual income or expense, as the movement form sends it.
struct ManualMovementInput
{
    // "in" or "out".
    QString movementType;
    double amount = 0;
    QString description;
    std::optional<QString> categoryId;
    // Only for "out".
    std::optional<QString> supplierId;
    // Only for "in".
    std::optional<QString> customerId;
    // A local time without zone, read by the backend in the organization's zone; none is now.
    std::optional<QDateTime> movementAt;
    std::optional<QString> notes;
};

// An account payable or receivable as its form sends it; `partyId` is the supplier of a
// payable or the customer of a receivable.
struct AccountInput
{
    QString description;
    double amount = 0;
    std::optional<QString> partyId;
    std::optional<QString> categoryId;
    std::optional<QDate> dueDate;
    std::optional<QString> notes;
};

// How far an edit of an installment reaches: this payable only, or it and the later open
// installments of its series.
enum class SeriesScope { Single, Future };

// The financial book's way to the backend: movements, accounts, categories and closings, read
// a page of 30 rows at a time with their counts and sums apart; every write is a procedure.
class FinancialRepository : public BaseRepository
{
public:
    static constexpr int pageSize = 30;

    explicit FinancialRepository(SupabaseClient *client = nullptr);

    // Newest first, 30 rows from `offset`.
    QCoro::Task<QList<FinancialMovement>> listMovements(FinancialFilter filter, int offset) const;
    QCoro::Task<qint64> countMovements(FinancialFilter filter) const;
    // The money in and out the filter matches. Without a status in the filter, reversed and
    // cancelled movements are left out: that money never stayed in the till.
    QCoro::Task<MovementTotals> sumMovements(FinancialFilter filter) const;
    QCoro::Task<FinancialMovement> createManualMovement(ManualMovementInput input) const;
    // Settles a sale that was to be paid later with the way the customer really paid, now.
    QCoro::Task<FinancialMovement> setSalePendingPaid(QString movementId,
                                                      QString paymentCode) const;

    // Earliest due first, 30 rows from `offset`; only the period and status of the filter
    // apply, the period as the local calendar days its instants fall on.
    QCoro::Task<QList<AccountPayable>> listPayable(FinancialFilter filter, int offset) const;
    // Every matching amount added up; salaries left out when `excludeSalaries`.
    QCoro::Task<double> sumPayable(bool excludeSalaries, FinancialFilter filter) const;
    // Salaries included whatever the sum leaves out.
    QCoro::Task<qint64> countPayable(FinancialFilter filter) const;
    // The installments of a series that were not cancelled.
    QCoro::Task<qint64> countSeries(QString referenceId) const;
    QCoro::Task<AccountPayable> createPayable(AccountInput input) const;
    // `installmentCount` is sent only with the scope Future.
    QCoro::Task<AccountPayable> updatePayable(QString accountId, AccountInput input,
                                              SeriesScope scope,
                                              std::optional<int> installmentCount) const;
    // "paid" or "canceled".
    QCoro::Task<void> setPayableStatus(QString accountId, QString status) const;

    QCoro::Task<QList<AccountReceivable>> listReceivable(FinancialFilter filter, int offset) const;
    QCoro::Task<double> sumReceivable(FinancialFilter filter) const;
    QCoro::Task<qint64> countReceivable(FinancialFilter filter) const;
    QCoro::Task<AccountReceivable> createReceivable(AccountInput input) const;
    QCoro::Task<AccountReceivable> updateReceivable(QString accountId, AccountInput input) const;
    // "received" or "canceled".
    QCoro::Task<void> setReceivableStatus(QString accountId, QString status) const;

    // Puts a paid or received account back to pending; `accountType` is "payable" or
    // "receivable".
    QCoro::Task<void> undoAccountStatus(QString accountId, QString accountType) const;

    // By name; `movementType` narrows to one direction.
    QCoro::Task<QList<FinancialCategory>> listCategories(std::optional<QString> movementType
                                                         = std::nullopt,
                                                         bool onlyActive = true) const;
    QCoro::Task<QList<FinancialCategory>> listAllCategories() const;
    QCoro::Task<FinancialCategory> createCategory(QString name, QString movementType) const;
    QCoro::Task<FinancialCategory> updateCategory(QString categoryId, QString name) const;
    // "active" or "inactive".
    QCoro::Task<void> setCategoryStatus(QString categoryId, QString status) const;

    // Latest period first.
    QCoro::Task<QList<FinancialClosing>> listClosings() const;
    // The backend totals the period; the record it returns carries them.
    QCoro::Task<FinancialClosing> createClosing(QDateTime periodStart, QDateTime periodEnd) const;
    QCoro::Task<void> reverseClosing(QString closingId, QString justification) const;

    // Makes the salary payables of the periods that began since the last call.
    QCoro::Task<void> checkSalaryRenewals() const;

    // The active ones, by name, as the catalog reads them.
    QCoro::Task<QList<Supplier>> listSuppliers() const;

    // By label. A sale offers only the active ones; the payment-methods page lists them all.
    QCoro::Task<QList<PaymentMethod>> listPaymentMethods(bool onlyActive = false) const;
    QCoro::Task<PaymentMethod> createPaymentMethod(QString code, QString label) const;
    QCoro::Task<PaymentMethod> updatePaymentMethod(QString methodId, QString label) const;
    QCoro::Task<void> setPaymentMethodStatus(QString methodId, bool active) const;
    QCoro::Task<void> deletePaymentMethod(QString methodId) const;
    QCoro::Task<void> setPaymentCreditConfig(QString methodId, bool isCredit, int maxInstallments,
                                             QList<InterestRule> interestConfig,
                                             bool interestAbsorbedByStore) const;
    // None clears the key.
    QCoro::Task<void> setPaymentPix(QString methodId, std::optional<QString> key,
                                    std::optional<QString> keyType) const;

private:
    ProductsRepository m_catalog;
};

// The reads' filters, apart so the exact query each read sends can be checked without a
// backend. Each fills a query already made on the read's table.
namespace financial_queries {
void movementList(PostgrestQuery &query, const FinancialFilter &filter, int offset);
void movementCount(PostgrestQuery &query, const FinancialFilter &filter);
void movementSum(PostgrestQuery &query, const FinancialFilter &filter);
void payableList(PostgrestQuery &query, const FinancialFilter &filter, int offset);
void payableSum(PostgrestQuery &query, const FinancialFilter &filter, bool excludeSalaries);
void receivableList(PostgrestQuery &query, const FinancialFilter &filter, int offset);
void receivableSum(PostgrestQuery &query, const FinancialFilter &filter);
// The status and period filters of both account tables, for counts too.
void accountFilters(PostgrestQuery &query, const FinancialFilter &filter);
void categoryList(PostgrestQuery &query, const std::optional<QString> &movementType,
                  bool onlyActive);

// Every row's `amount` added up exactly (a missing or null amount counts 0).
double sumOfAmounts(const QJsonArray &rows);
// The rows' amounts added up by `movement_type`.
MovementTotals totalsOf(const QJsonArray &rows);
} // namespace financial_queries

// The procedures' arguments, apart so their exact shape can be checked without a backend.
namespace financial_params {
QJsonObject manualMovement(const ManualMovementInput &input);
QJsonObject salePendingPaid(const QString &movementId, const QString &paymentCode,
                            const QDateTime &paidAt);
QJsonObject createPayable(const AccountInput &input);
QJsonObject updatePayable(const QString &accountId, const AccountInput &input, SeriesScope scope,
                          std::optional<int> installmentCount);
QJsonObject createReceivable(const AccountInput &input);
QJsonObject updateReceivable(const QString &accountId, const AccountInput &input);
QJsonObject closing(const QDateTime &periodStart, const QDateTime &periodEnd);
} // namespace financial_params
