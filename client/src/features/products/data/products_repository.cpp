/*
 * Builds PostgREST queries for product reads and calls backend procedures for every write, turning
 * JSON rows into the shared models. Reads go through from(), rows() and each model's fromJson;
 * writes pass rpc() a JSON object keyed by the procedure's p_ parameter names. Product rows pass
 * through withSortedImages before parsing, and create and update share one parameter builder, so
 * both procedures receive the same eight fields.
 */
#include "features/products/data/products_repository.h"

#include "shared/errors/backend_error.h"
#include "shared/models/catalog_values.h"
#include "shared/utils/search_text.h"

#include <QJsonArray>

namespace {

// Every product column plus its image paths with their order; the detail columns add the sector's
// name and each linked supplier.
const QString listColumns = QStringLiteral("*, product_images(image_path, sort_order)");
const QString detailColumns
    = QStringLiteral("*, sector:product_sectors(name), "
                     "product_suppliers(supplier:suppliers(id,name,trade_name,phone,email)), "
                     "product_images(image_path, sort_order)");

// The eight values create and update share.
QJsonObject productParams(const ProductInput &input)
{
    // Optional fields pass through jsonOrNull; name, unit id, minimum stock and sale price are
    // sent as given.
    return {
        {QStringLiteral("p_name"), input.name},
        {QStringLiteral("p_description"), jsonOrNull(input.description)},
        {QStringLiteral("p_barcode"), jsonOrNull(input.barcode)},
        {QStringLiteral("p_sector_id"), jsonOrNull(input.sectorId)},
        {QStringLiteral("p_unit_id"), input.unitId},
        {QStringLiteral("p_min_stock"), input.minStock},
        {QStringLiteral("p_sale_price"), input.salePrice},
        {QStringLiteral("p_purchase_price"), jsonOrNull(input.purchasePrice)},
    };
}

// Reserves the row count, then parses each row after its images are sorted.
QList<Product> productsOf(const QJsonArray &rows)
{
    QList<Product> products;
    products.reserve(rows.size());
    for (const QJsonValue &row : rows)
        products.append(Product::fromJson(withSortedImages(row.toObject())));
    return products;
}

} // namespace

ProductsRepository::ProductsRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QList<Product>> ProductsRepository::list(ProductFilter filter) const
{
    PostgrestQuery query = from(QStringLiteral("products"));
    query.select(listColumns);
    // The filter uses the normalized term; a term that normalizes to cafe yields
    // name_search.ilike.%cafe%,barcode.eq.cafe, a case-insensitive substring match on name_search
    // or an exact barcode match.
    const QString term = normalizeSearchTerm(filter.search);
    if (!term.isEmpty())
        query.orFilter(QStringLiteral("name_search.ilike.%%1%,barcode.eq.%1").arg(term));
    // Empty sector or status adds no filter, and rows come sorted by name.
    if (!filter.sectorId.isEmpty())
        query.eq(QStringLiteral("sector_id"), filter.sectorId);
    if (!filter.status.isEmpty())
        query.eq(QStringLiteral("status"), filter.status);
    query.order(QStringLiteral("name"));
    co_return productsOf(co_await rows(std::move(query)));
}

QCoro::Task<Product> ProductsRepository::getById(QString id) const
{
    PostgrestQuery query = from(QStringLiteral("products"));
    query.select(detailColumns).eq(QStringLiteral("id"), id).limit(1);
    const QJsonArray found = co_await rows(std::move(query));
    // Both BackendError arguments carry the same code text.
    if (found.isEmpty())
        throw BackendError(QStringLiteral("ERR_NOT_FOUND"), QStringLiteral("ERR_NOT_FOUND"));
    co_return Product::fromJson(withSortedImages(found.first().toObject()));
}

QCoro::Task<std::optional<Product>> ProductsRepository::findByBarcode(QString code) const
{
    PostgrestQuery query = from(QStringLiteral("products"));
    // Uses the list columns, so no sector or supplier data comes back; an empty result is nullopt
    // rather than an error.
    query.select(listColumns).eq(QStringLiteral("barcode"), code).limit(1);
    const QJsonArray found = co_await rows(std::move(query));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return Product::fromJson(withSortedImages(found.first().toObject()));
}

QCoro::Task<QList<Unit>> ProductsRepository::listUnits() const
{
    PostgrestQuery query = from(QStringLiteral("units"));
    // Ordered only by is_system, so units within each group keep the backend's order.
    query.select().order(QStringLiteral("is_system"), PostgrestQuery::Direction::Descending);
    QList<Unit> units;
    for (const QJsonValue &row : co_await rows(std::move(query)))
        units.append(Unit::fromJson(row.toObject()));
    co_return units;
}

QCoro::Task<QList<Sector>> ProductsRepository::listProductSectors() const
{
    PostgrestQuery query = from(QStringLiteral("product_sectors"));
    query.select().order(QStringLiteral("name"));
    QList<Sector> sectors;
    for (const QJsonValue &row : co_await rows(std::move(query)))
        sectors.append(Sector::fromJson(row.toObject(), true));
    co_return sectors;
}

QCoro::Task<QList<Supplier>> ProductsRepository::listActiveSuppliers() const
{
    PostgrestQuery query = from(QStringLiteral("suppliers"));
    query.select()
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("name"));
    QList<Supplier> suppliers;
    for (const QJsonValue &row : co_await rows(std::move(query)))
        suppliers.append(Supplier::fromJson(row.toObject()));
    co_return suppliers;
}

QCoro::Task<QList<PriceHistoryEntry>> ProductsRepository::priceHistory(QString productId) const
{
    PostgrestQuery query = from(QStringLiteral("product_price_history"));
    query.select()
        .eq(QStringLiteral("product_id"), productId)
        .order(QStringLiteral("created_at"), PostgrestQuery::Direction::Descending);
    QList<PriceHistoryEntry> entries;
    for (const QJsonValue &row : co_await rows(std::move(query)))
        entries.append(PriceHistoryEntry::fromJson(row.toObject()));
    co_return entries;
}

// Adds the opening stock to the shared parameters; returns the object's id field, or an empty
// string when the object lacks one.
QCoro::Task<QString> ProductsRepository::create(ProductInput input, double initialStock) const
{
    QJsonObject params = productParams(input);
    params.insert(QStringLiteral("p_initial_stock"), initialStock);
    const QJsonObject created = co_await rpc<QJsonObject>(QStringLiteral("create_product"), params);
    co_return created.value(QLatin1String("id")).toString();
}

QCoro::Task<void> ProductsRepository::update(QString productId, ProductInput input) const
{
    // The same eight fields as create, plus the product id and no initial stock.
    QJsonObject params = productParams(input);
    params.insert(QStringLiteral("p_product_id"), productId);
    co_await rpc<void>(QStringLiteral("update_product"), params);
}

// Arguments are built in locals before each co_await: GCC 12 cannot keep a braced list alive
// across the suspension of the awaited call.

QCoro::Task<void> ProductsRepository::setStatus(QString productId, QString status) const
{
    const QJsonObject arguments{{QStringLiteral("p_product_id"), productId},
                                {QStringLiteral("p_status"), status}};
    co_await rpc<void>(QStringLiteral("set_product_status"), arguments);
}

QCoro::Task<void> ProductsRepository::remove(QString productId) const
{
    const QJsonObject arguments{{QStringLiteral("p_product_id"), productId}};
    co_await rpc<void>(QStringLiteral("delete_product"), arguments);
}

QCoro::Task<double> ProductsRepository::updatePrice(QString productId,
                                                    std::optional<QString> reason,
                                                    double newPrice) const
{
    // The reason is optional; the old price is read from the returned object through asDouble.
    const QJsonObject arguments{{QStringLiteral("p_product_id"), productId},
                                {QStringLiteral("p_new_price"), newPrice},
                                {QStringLiteral("p_reason"), jsonOrNull(reason)}};
    const QJsonObject result
        = co_await rpc<QJsonObject>(QStringLiteral("update_product_price"), arguments);
    co_return asDouble(result.value(QLatin1String("old_price")));
}

QCoro::Task<void> ProductsRepository::setCostMethod(QString productId, QString method) const
{
    const QJsonObject arguments{{QStringLiteral("p_product_id"), productId},
                                {QStringLiteral("p_cost_method"), method}};
    co_await rpc<void>(QStringLiteral("set_product_cost_method"), arguments);
}

QCoro::Task<void> ProductsRepository::setCatalog(QString productId, bool show) const
{
    const QJsonObject arguments{{QStringLiteral("p_product_id"), productId},
                                {QStringLiteral("p_show"), show}};
    co_await rpc<void>(QStringLiteral("set_product_catalog"), arguments);
}

QCoro::Task<void> ProductsRepository::setCreatePayable(QString productId, bool value) const
{
    const QJsonObject arguments{{QStringLiteral("p_product_id"), productId},
                                {QStringLiteral("p_create_payable"), value}};
    co_await rpc<void>(QStringLiteral("set_product_create_payable"), arguments);
}

QCoro::Task<void> ProductsRepository::setImages(QString productId, QStringList paths) const
{
    // Paths are sent as one JSON array in the caller's order; an empty list sends an empty array.
    const QJsonObject arguments{
        {QStringLiteral("p_product_id"), productId},
        {QStringLiteral("p_image_paths"), QJsonArray::fromStringList(paths)}};
    co_await rpc<void>(QStringLiteral("set_product_images"), arguments);
}

QCoro::Task<void> ProductsRepository::setSuppliers(QString productId, QStringList supplierIds) const
{
    // Same shape as setImages, with supplier ids in place of paths.
    const QJsonObject arguments{
        {QStringLiteral("p_product_id"), productId},
        {QStringLiteral("p_supplier_ids"), QJsonArray::fromStringList(supplierIds)}};
    co_await rpc<void>(QStringLiteral("set_product_suppliers"), arguments);
}
