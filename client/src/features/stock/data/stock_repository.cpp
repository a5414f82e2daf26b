/*
 * Reads the stock history and calls the backend's stock procedures. The stock_params functions
 * build each procedure's argument object, and the repository's methods pass them to rpc and parse
 * the returned row with the records' fromJson. Lists are PostgREST queries with embedded
 * relations, newest first and capped, while the form choices go to the catalog repository.
 */
#include "features/stock/data/stock_repository.h"

#include "shared/data/wire_format.h"
#include "shared/models/catalog_values.h"

#include <QJsonArray>

namespace {

// Embeds the product's name and its images, so fromJson can fill the name and cover of each entry
// or movement.
const QString embeddedProduct
    = QStringLiteral("product:products(name, product_images(image_path, sort_order))");
constexpr int listLimit = 200;

// No instant becomes JSON null rather than an absent key, so the procedure always receives the
// argument.
QJsonValue instantOrNull(const std::optional<QDateTime> &instant)
{
    if (!instant)
        return QJsonValue();
    return wire::localInstantText(*instant);
}

// Each day offset goes out as a JSON number, in the order given.
QJsonArray offsetsOf(const QList<int> &days)
{
    QJsonArray offsets;
    for (const int day : days)
        offsets.append(day);
    return offsets;
}

} // namespace

namespace stock_params {

QJsonObject entry(const StockEntryInput &input, const std::optional<PayableTerms> &terms)
{
    // The supplier and notes go as null when absent, so every key is always present.
    QJsonObject params{
        {QStringLiteral("p_product_id"), input.productId},
        {QStringLiteral("p_quantity"), input.quantity},
        {QStringLiteral("p_unit_cost"), input.unitCost},
        {QStringLiteral("p_supplier_id"), jsonOrNull(input.supplierId)},
        {QStringLiteral("p_effective_at"), instantOrNull(input.effectiveAt)},
        {QStringLiteral("p_notes"), jsonOrNull(input.notes)},
    };
    // The request id is sent only when one was set; an empty one omits the key.
    if (!input.requestId.isEmpty())
        params.insert(QStringLiteral("p_request_id"), input.requestId);
    // Terms switch on accounts payable: p_create_payable true, the day offsets and the first due
    // date as a calendar date. Without terms none of the three keys is sent.
    if (terms) {
        params.insert(QStringLiteral("p_create_payable"), true);
        params.insert(QStringLiteral("p_installment_days"), offsetsOf(terms->installmentDays));
        params.insert(QStringLiteral("p_first_due_date"),
                      wire::calendarDateText(terms->firstDueDate));
    }
    return params;
}

QJsonObject exit(const StockExitInput &input)
{
    // Unlike an entry, the withdrawal sector is always sent as given, with no null case.
    return {
        {QStringLiteral("p_product_id"), input.productId},
        {QStringLiteral("p_quantity"), input.quantity},
        {QStringLiteral("p_withdrawal_sector_id"), input.withdrawalSectorId},
        {QStringLiteral("p_effective_at"), instantOrNull(input.effectiveAt)},
        {QStringLiteral("p_notes"), jsonOrNull(input.notes)},
    };
}

QJsonObject adjustment(const QString &productId, double countedQuantity,
                       const QString &justification, const std::optional<QString> &notes)
{
    // An adjustment always takes effect when it is registered.
    return {
        {QStringLiteral("p_product_id"), productId},
        {QStringLiteral("p_counted_quantity"), countedQuantity},
        {QStringLiteral("p_justification"), justification},
        {QStringLiteral("p_effective_at"), QJsonValue()},
        {QStringLiteral("p_notes"), jsonOrNull(notes)},
    };
}

} // namespace stock_params

// The catalog repository works over the same client, so both read through one backend connection.
StockRepository::StockRepository(SupabaseClient *client)
    : BaseRepository(client)
    , m_catalog(client)
{}

QCoro::Task<QList<StockEntry>> StockRepository::listEntries() const
{
    PostgrestQuery query = from(QStringLiteral("stock_entries"));
    // All columns of the entry plus the embedded product and the supplier's name, newest effective
    // instant first, at most listLimit (200) rows.
    query.select(QStringLiteral("*, %1, supplier:suppliers(name)").arg(embeddedProduct))
        .order(QStringLiteral("effective_at"), PostgrestQuery::Direction::Descending)
        .limit(listLimit);
    co_return recordsOf<StockEntry>(co_await rows(std::move(query)));
}

QCoro::Task<QList<StockMovement>> StockRepository::listExits() const
{
    PostgrestQuery query = from(QStringLiteral("stock_movements"));
    // Exits and adjustments share one table; the type filter picks the exits, which also embed the
    // withdrawal sector's name.
    query
        .select(QStringLiteral("*, %1, withdrawal_sector:withdrawal_sectors(name)")
                    .arg(embeddedProduct))
        .eq(QStringLiteral("type"), QStringLiteral("exit"))
        .order(QStringLiteral("effective_at"), PostgrestQuery::Direction::Descending)
        .limit(listLimit);
    co_return recordsOf<StockMovement>(co_await rows(std::move(query)));
}

QCoro::Task<QList<StockMovement>> StockRepository::listAdjustments() const
{
    PostgrestQuery query = from(QStringLiteral("stock_movements"));
    // Adjustments have no sector, so only the product is embedded.
    query.select(QStringLiteral("*, %1").arg(embeddedProduct))
        .eq(QStringLiteral("type"), QStringLiteral("adjustment"))
        .order(QStringLiteral("effective_at"), PostgrestQuery::Direction::Descending)
        .limit(listLimit);
    co_return recordsOf<StockMovement>(co_await rows(std::move(query)));
}

QCoro::Task<QList<Product>> StockRepository::listActiveProducts() const
{
    ProductFilter active;
    // The catalog's list narrowed to products whose status is "active".
    active.status = QStringLiteral("active");
    co_return co_await m_catalog.list(std::move(active));
}

QCoro::Task<QList<Supplier>> StockRepository::listActiveSuppliers() const
{
    co_return co_await m_catalog.listActiveSuppliers();
}

QCoro::Task<QList<Sector>> StockRepository::listActiveWithdrawalSectors() const
{
    PostgrestQuery query = from(QStringLiteral("withdrawal_sectors"));
    // Every active sector, ordered by name, with no row limit.
    query.select()
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("name"));
    QList<Sector> sectors;
    for (const QJsonValue &row : co_await rows(std::move(query)))
        sectors.append(Sector::fromJson(row.toObject(), false));
    co_return sectors;
}

QCoro::Task<std::optional<Product>> StockRepository::findByBarcode(QString code) const
{
    co_return co_await m_catalog.findByBarcode(std::move(code));
}

// Arguments are built in locals before each co_await: GCC 12 cannot keep a temporary alive
// across the suspension of the awaited call.

QCoro::Task<StockEntry> StockRepository::createEntry(StockEntryInput input,
                                                     std::optional<PayableTerms> terms) const
{
    const QJsonObject params = stock_params::entry(input, terms);
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_stock_entry"), params);
    // The procedure returns the stored row, which is parsed like a listed one.
    co_return StockEntry::fromJson(created);
}

QCoro::Task<StockMovement> StockRepository::createExit(StockExitInput input) const
{
    const QJsonObject params = stock_params::exit(input);
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_stock_exit"), params);
    co_return StockMovement::fromJson(created);
}

QCoro::Task<StockMovement> StockRepository::createAdjustment(QString productId,
                                                             double countedQuantity,
                                                             QString justification,
                                                             std::optional<QString> notes) const
{
    const QJsonObject params
        = stock_params::adjustment(productId, countedQuantity, justification, notes);
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_stock_adjustment"), params);
    co_return StockMovement::fromJson(created);
}

QCoro::Task<void> StockRepository::cancelEntry(QString entryId, QString justification) const
{
    const QJsonObject params{{QStringLiteral("p_entry_id"), entryId},
                             {QStringLiteral("p_justification"), justification}};
    // The procedure's answer carries no data; a failure surfaces through the awaited rpc.
    co_await rpc<void>(QStringLiteral("cancel_stock_entry"), params);
}

QCoro::Task<void> StockRepository::cancelExit(QString movementId, QString justification) const
{
    const QJsonObject params{{QStringLiteral("p_movement_id"), movementId},
                             {QStringLiteral("p_justification"), justification}};
    co_await rpc<void>(QStringLiteral("cancel_stock_exit"), params);
}
