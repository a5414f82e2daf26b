#pragma once

#include "shared/models/catalog_registers.h"
#include "shared/models/product.h"
#include "shared/repositories/base_repository.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the products pages send when creating or editing a product.
struct ProductInput
{
    QString name;
    std::optional<QString> description;
    std::optional<QString> barcode;
    std::optional<QString> sectorId;
    QString unitId;
    double minStock = 0;
    double salePrice = 0;
    std::optional<double> purchasePrice;
};

// Filters of the products list: an empty status lists every status.
struct ProductFilter
{
    QString status;
    QString search;
    QString sectorId;
};

// The products pages' one way to the backend: table reads, and a procedure for every write.
// The backend scopes every row to the user's organization and checks every permission.
class ProductsRepository : public BaseRepository
{
public:
    explicit ProductsRepository(SupabaseClient *client = nullptr);

    QCoro::Task<QList<Product>> list(ProductFilter filter) const;
    // With its sector, suppliers and pictures; ERR_NOT_FOUND when the backend returns nothing.
    QCoro::Task<Product> getById(QString id) const;
    // Exact match on the code the caller trimmed; none when no product has it.
    QCoro::Task<std::optional<Product>> findByBarcode(QString code) const;
    // System units first.
    QCoro::Task<QList<Unit>> listUnits() const;
    QCoro::Task<QList<Sector>> listProductSectors() const;
    QCoro::Task<QList<Supplier>> listActiveSuppliers() const;
    // Newest first.
    QCoro::Task<QList<PriceHistoryEntry>> priceHistory(QString productId) const;

    // The new product's id.
    QCoro::Task<QString> create(ProductInput input, double initialStock) const;
    QCoro::Task<void> update(QString productId, ProductInput input) const;
    QCoro::Task<void> setStatus(QString productId, QString status) const;
    QCoro::Task<void> remove(QString productId) const;
    // The price before the change; 0 when the backend does not say.
    QCoro::Task<double> updatePrice(QString productId, std::optional<QString> reason,
                                    double newPrice) const;
    QCoro::Task<void> setCostMethod(QString productId, QString method) const;
    QCoro::Task<void> setCatalog(QString productId, bool show) const;
    QCoro::Task<void> setCreatePayable(QString productId, bool value) const;
    // The whole set, cover first; the next read returns exactly these, in this order.
    QCoro::Task<void> setImages(QString productId, QStringList paths) const;
    QCoro::Task<void> setSuppliers(QString productId, QStringList supplierIds) const;
};
