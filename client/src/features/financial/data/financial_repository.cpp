/*
 * Reads and writes the backend's financial data: PostgREST queries on the movements, payables,
 * receivables, categories, closings and payment-method tables, and RPC calls for every change.
 * financial_queries shapes the queries and financial_params builds the RPC argument objects. The
 * FinancialRepository methods only create the query or parameters, await rows, count or rpc, and
 * convert the JSON with each record's fromJson. Sums are added as ExactDecimal and turned into
 * double only at the end. Supplier lists are delegated to m_catalog.
 */
#include "features/financial/data/financial_repository.h"

#include "shared/data/wire_format.h"
#include "shared/models/catalog_values.h"
#include "shared/utils/exact_money.h"

namespace {

// Table names shared by the list, count and sum queries of each kind, so all three read the same
// table.
const QString movementsTable = QStringLiteral("financial_movements");
const QString payableTable = QStringLiteral("accounts_payable");
const QString receivableTable = QStringLiteral("accounts_receivable");
const QString categoriesTable = QStringLiteral("financial_categories");

// An instant as the caller holds it: UTC values keep their zone, others travel as local times
// without zone, which the backend reads in the organization's zone.
QString instantText(const QDateTime &instant)
{
    // Only Qt::UTC counts as UTC here. Any other spec, including an offset or a time zone, goes
    // through localInstantText.
    if (instant.timeSpec() == Qt::UTC)
        return wire::utcInstantText(instant);
    return wire::localInstantText(instant);
}

QJsonValue dateOrNull(const std::optional<QDate> &date)
{
    // An absent date becomes JSON null, so the RPC receives an explicit null instead of a missing
    // key.
    if (!date)
        return QJsonValue();
    return wire::calendarDateText(*date);
}

QJsonValue instantOrNull(const std::optional<QDateTime> &instant)
{
    if (!instant)
        return QJsonValue();
    // Unlike instantText, this always uses localInstantText, whatever the instant's spec.
    return wire::localInstantText(*instant);
}

// The local calendar day an instant of a period falls on: a due date is a day of the shop's
// calendar, and the period's bounds are the local midnight and 23:59:59 of the days picked.
QString localDayText(const QDateTime &instant)
{
    // toLocalTime moves a UTC bound onto the device's local day before the date is taken. A local
    // bound such as 23:59:59 of the 31st stays on the 31st.
    return wire::calendarDateText(instant.toLocalTime().date());
}

void pageOf(PostgrestQuery &query, int offset)
{
    // The range is inclusive at both ends. Offset 0 asks rows 0 to pageSize−1, and offset pageSize
    // asks the next pageSize rows.
    query.range(offset, offset + FinancialRepository::pageSize - 1);
}

ExactDecimal amountOf(const QJsonObject &row)
{
    // The amount is read as a double and converted exactly. If the conversion yields nothing, the
    // row counts as zero instead of failing the sum.
    return ExactDecimal::fromDouble(asDouble(row.value(QLatin1String("amount"))))
        .value_or(ExactDecimal::fromInteger(0));
}

QJsonObject accountParams(const AccountInput &input, const QString &partyKey)
{
    // Payables and receivables share these arguments and differ only in the key of the party id.
    // Unset optionals are sent as JSON null.
    return {
        {QStringLiteral("p_description"), input.description},
        {QStringLiteral("p_amount"), input.amount},
        {partyKey, jsonOrNull(input.partyId)},
        {QStringLiteral("p_category_id"), jsonOrNull(input.categoryId)},
        {QStringLiteral("p_due_date"), dateOrNull(input.dueDate)},
        {QStringLiteral("p_notes"), jsonOrNull(input.notes)},
    };
}

// Also used by manualMovement, so a movement and an account send their party under the same keys.
const QString supplierKey = QStringLiteral("p_supplier_id");
const QString customerKey = QStringLiteral("p_customer_id");

} // namespace

namespace financial_queries {

void movementCount(PostgrestQuery &query, const FinancialFilter &filter)
{
    // Each set field adds one condition and the period bounds are inclusive (gte and lte).
    // movementList and movementSum both start from these filters, so a count, a page and a sum
    // cover the same rows.
    if (filter.movementType)
        query.eq(QStringLiteral("movement_type"), *filter.movementType);
    if (filter.categoryId)
        query.eq(QStringLiteral("category_id"), *filter.categoryId);
    if (filter.status)
        query.eq(QStringLiteral("status"), *filter.status);
    if (filter.from)
        query.gte(QStringLiteral("movement_at"), instantText(*filter.from));
    if (filter.to)
        query.lte(QStringLiteral("movement_at"), instantText(*filter.to));
}

void movementList(PostgrestQuery &query, const FinancialFilter &filter, int offset)
{
    // The embedded names are what FinancialMovement::fromJson reads for category, supplier and
    // customer.
    query.select(QStringLiteral("*, financial_categories(name), suppliers(name), customers(name)"));
    movementCount(query, filter);
    // Newest first, then cut to one page.
    query.order(QStringLiteral("movement_at"), PostgrestQuery::Direction::Descending);
    pageOf(query, offset);
}

void movementSum(PostgrestQuery &query, const FinancialFilter &filter)
{
    // Only the two columns totalsOf reads are fetched, and no page range is set, so every matching
    // row comes back and is added up here.
    query.select(QStringLiteral("movement_type, amount"));
    movementCount(query, filter);
    // Without a status filter, reversed and canceled movements are left out, so the totals cover
    // the other statuses such as posted and pending. With a status filter, that exact status is
    // summed, even "reversed".
    if (!filter.status)
        query.notFilter(QStringLiteral("status"), QStringLiteral("in"),
                        QStringLiteral("(reversed,canceled)"));
}

// Accounts are narrowed by due_date, not by a movement time, and movementType is ignored. From
// 00:00:00 of the 1st to 23:59:59 of the 31st becomes due_date between the 1st and the 31st, both
// included.
void accountFilters(PostgrestQuery &query, const FinancialFilter &filter)
{
    if (filter.status)
        query.eq(QStringLiteral("status"), *filter.status);
    if (filter.categoryId)
        query.eq(QStringLiteral("category_id"), *filter.categoryId);
    if (filter.from)
        query.gte(QStringLiteral("due_date"), localDayText(*filter.from));
    if (filter.to)
        query.lte(QStringLiteral("due_date"), localDayText(*filter.to));
}

void payableList(PostgrestQuery &query, const FinancialFilter &filter, int offset)
{
    query.select(QStringLiteral("*, suppliers(name), financial_categories(name), employees(name)"));
    accountFilters(query, filter);
    // Ordered by due date, then paged.
    query.order(QStringLiteral("due_date"));
    pageOf(query, offset);
}

void payableSum(PostgrestQuery &query, const FinancialFilter &filter, bool excludeSalaries)
{
    query.select(QStringLiteral("amount"));
    accountFilters(query, filter);
    // With excludeSalaries, only payables whose salary_config_id is null are summed, which leaves
    // out salaries made from a configuration.
    if (excludeSalaries)
        query.is(QStringLiteral("salary_config_id"), QVariant());
}

void receivableList(PostgrestQuery &query, const FinancialFilter &filter, int offset)
{
    query.select(QStringLiteral("*, customers(name), financial_categories(name)"));
    accountFilters(query, filter);
    query.order(QStringLiteral("due_date"));
    pageOf(query, offset);
}

void receivableSum(PostgrestQuery &query, const FinancialFilter &filter)
{
    query.select(QStringLiteral("amount"));
    accountFilters(query, filter);
}

void categoryList(PostgrestQuery &query, const std::optional<QString> &movementType,
                  bool onlyActive)
{
    // The type and active filters are added only when asked for, and categories come back in name
    // order.
    query.select();
    if (movementType)
        query.eq(QStringLiteral("movement_type"), *movementType);
    if (onlyActive)
        query.eq(QStringLiteral("status"), QStringLiteral("active"));
    query.order(QStringLiteral("name"));
}

double sumOfAmounts(const QJsonArray &rows)
{
    // Exact addition avoids binary drift: two rows of 0.1 and 0.2 add to 0.3, not the
    // 0.30000000000000004 that doubles give. An empty array sums to 0.
    ExactDecimal total = ExactDecimal::fromInteger(0);
    for (const QJsonValue &row : rows)
        total = total + amountOf(row.toObject());
    return total.toDouble();
}

MovementTotals totalsOf(const QJsonArray &rows)
{
    ExactDecimal in = ExactDecimal::fromInteger(0);
    ExactDecimal out = ExactDecimal::fromInteger(0);
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        // Any type other than "in" counts as money out.
        if (row.value(QLatin1String("movement_type")).toString() == QLatin1String("in"))
            in = in + amountOf(row);
        else
            out = out + amountOf(row);
    }
    // The balance is taken on the exact values before conversion: in 10.10 and out 2.05 give 8.05.
    return {in.toDouble(), out.toDouble(), (in - out).toDouble()};
}

} // namespace financial_queries

namespace financial_params {

QJsonObject manualMovement(const ManualMovementInput &input)
{
    // An unset movementAt is sent as null; a set one is always written as local time without zone.
    return {
        {QStringLiteral("p_movement_type"), input.movementType},
        {QStringLiteral("p_amount"), input.amount},
        {QStringLiteral("p_description"), input.description},
        {QStringLiteral("p_category_id"), jsonOrNull(input.categoryId)},
        {supplierKey, jsonOrNull(input.supplierId)},
        {customerKey, jsonOrNull(input.customerId)},
        {QStringLiteral("p_movement_at"), instantOrNull(input.movementAt)},
        {QStringLiteral("p_notes"), jsonOrNull(input.notes)},
    };
}

QJsonObject salePendingPaid(const QString &movementId, const QString &paymentCode,
                            const QDateTime &paidAt)
{
    // The payment time always goes out as a UTC instant.
    return {
        {QStringLiteral("p_movement_id"), movementId},
        {QStringLiteral("p_payment_method"), paymentCode},
        {QStringLiteral("p_paid_at"), wire::utcInstantText(paidAt)},
    };
}

QJsonObject createPayable(const AccountInput &input)
{
    return accountParams(input, supplierKey);
}

QJsonObject updatePayable(const QString &accountId, const AccountInput &input, SeriesScope scope,
                          std::optional<int> installmentCount)
{
    QJsonObject params = accountParams(input, supplierKey);
    params.insert(QStringLiteral("p_account_id"), accountId);
    // Any scope other than Future is sent as "single". The installment count is sent only for
    // Future and only when given; otherwise the key is left out.
    const bool future = scope == SeriesScope::Future;
    params.insert(QStringLiteral("p_series_scope"),
                  future ? QStringLiteral("future") : QStringLiteral("single"));
    if (future && installmentCount)
        params.insert(QStringLiteral("p_installment_count"), *installmentCount);
    return params;
}

QJsonObject createReceivable(const AccountInput &input)
{
    return accountParams(input, customerKey);
}

QJsonObject updateReceivable(const QString &accountId, const AccountInput &input)
{
    // Receivables take no series scope; only the account id is added to the shared arguments.
    QJsonObject params = accountParams(input, customerKey);
    params.insert(QStringLiteral("p_account_id"), accountId);
    return params;
}

QJsonObject closing(const QDateTime &periodStart, const QDateTime &periodEnd)
{
    // The bounds go through instantText, so the local times made by closingPeriod travel without
    // zone. Notes are always sent as null.
    return {
        {QStringLiteral("p_period_start"), instantText(periodStart)},
        {QStringLiteral("p_period_end"), instantText(periodEnd)},
        {QStringLiteral("p_notes"), QJsonValue()},
    };
}

} // namespace financial_params

// The catalog repository is built on the same client, so supplier reads go through the same
// connection.
FinancialRepository::FinancialRepository(SupabaseClient *client)
    : BaseRepository(client)
    , m_catalog(client)
{}

// Arguments are built in locals before each co_await: GCC 12 cannot keep a temporary alive
// across the suspension of the awaited call.

QCoro::Task<QList<FinancialMovement>> FinancialRepository::listMovements(FinancialFilter filter,
                                                                         int offset) const
{
    PostgrestQuery query = from(movementsTable);
    financial_queries::movementList(query, filter, offset);
    co_return recordsOf<FinancialMovement>(co_await rows(std::move(query)));
}

QCoro::Task<qint64> FinancialRepository::countMovements(FinancialFilter filter) const
{
    PostgrestQuery query = from(movementsTable);
    financial_queries::movementCount(query, filter);
    co_return co_await count(std::move(query));
}

QCoro::Task<MovementTotals> FinancialRepository::sumMovements(FinancialFilter filter) const
{
    PostgrestQuery query = from(movementsTable);
    financial_queries::movementSum(query, filter);
    // Totals are computed on the client from every row the sum query returns.
    co_return financial_queries::totalsOf(co_await rows(std::move(query)));
}

QCoro::Task<FinancialMovement>
FinancialRepository::createManualMovement(ManualMovementInput input) const
{
    const QJsonObject params = financial_params::manualMovement(input);
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_financial_movement"), params);
    co_return FinancialMovement::fromJson(created);
}

QCoro::Task<FinancialMovement> FinancialRepository::setSalePendingPaid(QString movementId,
                                                                       QString paymentCode) const
{
    // The paid time is taken from the client's clock at the moment of the call, in UTC.
    const QJsonObject params = financial_params::salePendingPaid(movementId, paymentCode,
                                                                 QDateTime::currentDateTimeUtc());
    const QJsonObject updated
        = co_await rpc<QJsonObject>(QStringLiteral("set_sale_pending_paid"), params);
    co_return FinancialMovement::fromJson(updated);
}

QCoro::Task<QList<AccountPayable>> FinancialRepository::listPayable(FinancialFilter filter,
                                                                    int offset) const
{
    PostgrestQuery query = from(payableTable);
    financial_queries::payableList(query, filter, offset);
    co_return recordsOf<AccountPayable>(co_await rows(std::move(query)));
}

QCoro::Task<double> FinancialRepository::sumPayable(bool excludeSalaries,
                                                    FinancialFilter filter) const
{
    PostgrestQuery query = from(payableTable);
    financial_queries::payableSum(query, filter, excludeSalaries);
    // Sums every matching payable on the client, since payableSum sets no page range.
    co_return financial_queries::sumOfAmounts(co_await rows(std::move(query)));
}

QCoro::Task<qint64> FinancialRepository::countPayable(FinancialFilter filter) const
{
    PostgrestQuery query = from(payableTable);
    // The count uses only the account filters, so salaries are always counted, even where a sum
    // left them out.
    financial_queries::accountFilters(query, filter);
    co_return co_await count(std::move(query));
}

QCoro::Task<qint64> FinancialRepository::countSeries(QString referenceId) const
{
    PostgrestQuery query = from(payableTable);
    // The count of a series skips its canceled installments.
    query.eq(QStringLiteral("reference_id"), referenceId)
        .neq(QStringLiteral("status"), QStringLiteral("canceled"));
    co_return co_await count(std::move(query));
}

QCoro::Task<AccountPayable> FinancialRepository::createPayable(AccountInput input) const
{
    const QJsonObject params = financial_params::createPayable(input);
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_account_payable"), params);
    co_return AccountPayable::fromJson(created);
}

QCoro::Task<AccountPayable>
FinancialRepository::updatePayable(QString accountId, AccountInput input, SeriesScope scope,
                                   std::optional<int> installmentCount) const
{
    const QJsonObject params
        = financial_params::updatePayable(accountId, input, scope, installmentCount);
    const QJsonObject updated
        = co_await rpc<QJsonObject>(QStringLiteral("update_account_payable"), params);
    co_return AccountPayable::fromJson(updated);
}

QCoro::Task<void> FinancialRepository::setPayableStatus(QString accountId, QString status) const
{
    // Notes are always sent as null with a status change, and the same holds for receivables
    // below.
    const QJsonObject params{{QStringLiteral("p_account_id"), accountId},
                             {QStringLiteral("p_status"), status},
                             {QStringLiteral("p_notes"), QJsonValue()}};
    co_await rpc<void>(QStringLiteral("set_account_payable_status"), params);
}

QCoro::Task<QList<AccountReceivable>> FinancialRepository::listReceivable(FinancialFilter filter,
                                                                          int offset) const
{
    PostgrestQuery query = from(receivableTable);
    financial_queries::receivableList(query, filter, offset);
    co_return recordsOf<AccountReceivable>(co_await rows(std::move(query)));
}

QCoro::Task<double> FinancialRepository::sumReceivable(FinancialFilter filter) const
{
    PostgrestQuery query = from(receivableTable);
    financial_queries::receivableSum(query, filter);
    co_return financial_queries::sumOfAmounts(co_await rows(std::move(query)));
}

QCoro::Task<qint64> FinancialRepository::countReceivable(FinancialFilter filter) const
{
    PostgrestQuery query = from(receivableTable);
    financial_queries::accountFilters(query, filter);
    co_return co_await count(std::move(query));
}

QCoro::Task<AccountReceivable> FinancialRepository::createReceivable(AccountInput input) const
{
    const QJsonObject params = financial_params::createReceivable(input);
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_account_receivable"), params);
    co_return AccountReceivable::fromJson(created);
}

QCoro::Task<AccountReceivable> FinancialRepository::updateReceivable(QString accountId,
                                                                     AccountInput input) const
{
    const QJsonObject params = financial_params::updateReceivable(accountId, input);
    const QJsonObject updated
        = co_await rpc<QJsonObject>(QStringLiteral("update_account_receivable"), params);
    co_return AccountReceivable::fromJson(updated);
}

QCoro::Task<void> FinancialRepository::setReceivableStatus(QString accountId, QString status) const
{
    const QJsonObject params{{QStringLiteral("p_account_id"), accountId},
                             {QStringLiteral("p_status"), status},
                             {QStringLiteral("p_notes"), QJsonValue()}};
    co_await rpc<void>(QStringLiteral("set_account_receivable_status"), params);
}

QCoro::Task<void> FinancialRepository::undoAccountStatus(QString accountId,
                                                         QString accountType) const
{
    // accountType is passed through as given; it tells the RPC which kind of account the id
    // belongs to.
    const QJsonObject params{{QStringLiteral("p_account_id"), accountId},
                             {QStringLiteral("p_account_type"), accountType}};
    co_await rpc<void>(QStringLiteral("undo_account_status"), params);
}

QCoro::Task<QList<FinancialCategory>>
FinancialRepository::listCategories(std::optional<QString> movementType, bool onlyActive) const
{
    PostgrestQuery query = from(categoriesTable);
    financial_queries::categoryList(query, movementType, onlyActive);
    co_return recordsOf<FinancialCategory>(co_await rows(std::move(query)));
}

QCoro::Task<QList<FinancialCategory>> FinancialRepository::listAllCategories() const
{
    // All movement types and all statuses, in name order.
    co_return co_await listCategories(std::nullopt, false);
}

QCoro::Task<FinancialCategory> FinancialRepository::createCategory(QString name,
                                                                   QString movementType) const
{
    // A category's movement type is sent only here, at creation.
    const QJsonObject params{{QStringLiteral("p_name"), name},
                             {QStringLiteral("p_movement_type"), movementType}};
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_financial_category"), params);
    co_return FinancialCategory::fromJson(created);
}

QCoro::Task<FinancialCategory> FinancialRepository::updateCategory(QString categoryId,
                                                                   QString name) const
{
    // Only the name is sent, so the movement type cannot be changed through this call.
    const QJsonObject params{{QStringLiteral("p_category_id"), categoryId},
                             {QStringLiteral("p_name"), name}};
    const QJsonObject updated
        = co_await rpc<QJsonObject>(QStringLiteral("update_financial_category"), params);
    co_return FinancialCategory::fromJson(updated);
}

QCoro::Task<void> FinancialRepository::setCategoryStatus(QString categoryId, QString status) const
{
    const QJsonObject params{{QStringLiteral("p_category_id"), categoryId},
                             {QStringLiteral("p_status"), status}};
    co_await rpc<void>(QStringLiteral("set_financial_category_status"), params);
}

QCoro::Task<QList<FinancialClosing>> FinancialRepository::listClosings() const
{
    PostgrestQuery query = from(QStringLiteral("financial_closings"));
    // The whole table, with no paging, is ordered by period end with the latest first.
    query.select().order(QStringLiteral("period_end"), PostgrestQuery::Direction::Descending);
    co_return recordsOf<FinancialClosing>(co_await rows(std::move(query)));
}

QCoro::Task<FinancialClosing> FinancialRepository::createClosing(QDateTime periodStart,
                                                                 QDateTime periodEnd) const
{
    const QJsonObject params = financial_params::closing(periodStart, periodEnd);
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_financial_closing"), params);
    co_return FinancialClosing::fromJson(created);
}

QCoro::Task<void> FinancialRepository::reverseClosing(QString closingId,
                                                      QString justification) const
{
    const QJsonObject params{{QStringLiteral("p_closing_id"), closingId},
                             {QStringLiteral("p_justification"), justification}};
    co_await rpc<void>(QStringLiteral("reverse_financial_closing"), params);
}

QCoro::Task<void> FinancialRepository::checkSalaryRenewals() const
{
    // This call takes no parameters and returns nothing to the caller.
    co_await rpc<void>(QStringLiteral("check_salary_renewals"));
}

QCoro::Task<QList<Supplier>> FinancialRepository::listSuppliers() const
{
    // Delegated to m_catalog; no query is built here.
    co_return co_await m_catalog.listActiveSuppliers();
}

QCoro::Task<QList<PaymentMethod>> FinancialRepository::listPaymentMethods(bool onlyActive) const
{
    PostgrestQuery query = from(QStringLiteral("payment_methods"));
    query.select();
    // Payment methods use a boolean active column, unlike the text status of categories.
    if (onlyActive)
        query.eq(QStringLiteral("active"), true);
    query.order(QStringLiteral("label"));
    co_return recordsOf<PaymentMethod>(co_await rows(std::move(query)));
}

QCoro::Task<PaymentMethod> FinancialRepository::createPaymentMethod(QString code,
                                                                    QString label) const
{
    const QJsonObject params{{QStringLiteral("p_code"), code}, {QStringLiteral("p_label"), label}};
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_payment_method"), params);
    co_return PaymentMethod::fromJson(created);
}

QCoro::Task<PaymentMethod> FinancialRepository::updatePaymentMethod(QString methodId,
                                                                    QString label) const
{
    const QJsonObject params{{QStringLiteral("p_method_id"), methodId},
                             {QStringLiteral("p_label"), label}};
    const QJsonObject updated
        = co_await rpc<QJsonObject>(QStringLiteral("update_payment_method"), params);
    co_return PaymentMethod::fromJson(updated);
}

QCoro::Task<void> FinancialRepository::setPaymentMethodStatus(QString methodId, bool active) const
{
    const QJsonObject params{{QStringLiteral("p_method_id"), methodId},
                             {QStringLiteral("p_active"), active}};
    co_await rpc<void>(QStringLiteral("set_payment_method_status"), params);
}

QCoro::Task<void> FinancialRepository::deletePaymentMethod(QString methodId) const
{
    const QJsonObject params{{QStringLiteral("p_method_id"), methodId}};
    co_await rpc<void>(QStringLiteral("delete_payment_method"), params);
}

QCoro::Task<void> FinancialRepository::setPaymentCreditConfig(QString methodId, bool isCredit,
                                                              int maxInstallments,
                                                              QList<InterestRule> interestConfig,
                                                              bool interestAbsorbedByStore) const
{
    // The interest rules are converted by interestConfigJson before they are sent.
    const QJsonObject params{
        {QStringLiteral("p_payment_method_id"), methodId},
        {QStringLiteral("p_is_credit"), isCredit},
        {QStringLiteral("p_max_installments"), maxInstallments},
        {QStringLiteral("p_interest_config"), interestConfigJson(interestConfig)},
        {QStringLiteral("p_interest_absorbed_by_store"), interestAbsorbedByStore},
    };
    co_await rpc<void>(QStringLiteral("set_payment_credit_config"), params);
}

QCoro::Task<void> FinancialRepository::setPaymentPix(QString methodId, std::optional<QString> key,
                                                     std::optional<QString> keyType) const
{
    // An absent key or key type is sent as JSON null.
    const QJsonObject params{{QStringLiteral("p_payment_method_id"), methodId},
                             {QStringLiteral("p_pix_key"), jsonOrNull(key)},
                             {QStringLiteral("p_pix_key_type"), jsonOrNull(keyType)}};
    co_await rpc<void>(QStringLiteral("update_payment_pix"), params);
}
