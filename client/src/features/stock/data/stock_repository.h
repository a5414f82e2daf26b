#pragma once

#include "features/products/data/products_repository.h"
#include "features/stock/data/stock_records.h"
#include "shared/models/catalog_registers.h"
#include "shared/models/product.h"
#include "shared/repositories/base_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Goods received, as the entry form sends them.
struct StockEntryInput
{
    QString productId;
    double quantity = 0;
    double unitCost = 0;
    std::optional<QString> supplierId;
    // A local time without zone, read by the backend in the organization's zone; none is now.
    std::optional<QDateTime> effectiveAt;
    std::optional<QString> notes;
    // One per form: saving again after a lost answer returns the entry already stored instead
    // of receiving the goods twice. Empty sends none.
    QString requestId;
};

// How an entry's total becomes accounts payable: one per offset, due on the first date plus
// that many days, together worth the total.
struct PayableTerms
{
    QDate firstDueDate;
    QList<int> installmentDays;
};

// Goods taken out for internal use.
struct StockExitInput
{
    QString productId;
    double quantity = 0;
    QString withdrawalSectorId;
    std::optional<QDateTime> effectiveAt;
    std::optional<QString> notes;
};

// Stock changes only through the backend's procedures, which update the product's stock, its
// cost and the money in one transaction; this repository lists their history and calls them.
class StockRepository : public BaseRepository
{
public:
    explicit StockRepository(SupabaseClient *client = nullptr);

    // Each list: the 200 newest by effective instant.
    QCoro::Task<QList<StockEntry>> listEntries() const;
    QCoro::Task<QList<StockMovement>> listExits() const;
    QCoro::Task<QList<StockMovement>> listAdjustments() const;

    // What the forms offer, by name.
    QCoro::Task<QList<Product>> listActiveProducts() const;
    QCoro::Task<QList<Supplier>> listActiveSuppliers() const;
    QCoro::Task<QList<Sector>> listActiveWithdrawalSectors() const;
    // Whatever its status; none when no product has the code.
    QCoro::Task<std::optional<Product>> findByBarcode(QString code) const;

    // Without terms the purchase is booked as money paid out; with them, as accounts payable.
    QCoro::Task<StockEntry> createEntry(StockEntryInput input,
                                        std::optional<PayableTerms> terms = std::nullopt) const;
    QCoro::Task<StockMovement> createExit(StockExitInput input) const;
    // Sets the stock to the count, effective now.
    QCoro::Task<StockMovement> createAdjustment(QString productId, double countedQuantity,
                                                QString justification,
                                                std::optional<QString> notes) const;
    QCoro::Task<void> cancelEntry(QString entryId, QString justification) const;
    QCoro::Task<void> cancelExit(QString movementId, QString justification) const;

private:
    // Products and suppliers are read as the catalog reads them.
    ProductsRepository m_catalog;
};

// The procedures' arguments, apart so their exact shape can be checked without a backend.
namespace stock_params {
QJsonObject entry(const StockEntryInput &input, const std::optional<PayableTerms> &terms);
QJsonObject exit(const StockExitInput &input);
QJsonObject adjustment(const QString &productId, double countedQuantity,
                       const QString &justification, const std::optional<QString> &notes);
} // namespace stock_params
