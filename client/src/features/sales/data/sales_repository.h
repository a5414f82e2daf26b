#pragma once

#include "features/products/data/products_repository.h"
#include "features/sales/data/sale_records.h"
#include "shared/models/product.h"
#include "shared/models/promotion.h"
#include "shared/repositories/base_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Filters of the sales list; each applies only when given, an empty status included.
struct SaleFilter
{
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    std::optional<double> minTotal;
    std::optional<double> maxTotal;
    QString status;
};

// A sale as the form sends it. The backend prices every line itself, so no price travels.
struct SaleInput
{
    std::optional<QString> customerId;
    QString paymentMethod;
    std::optional<QString> notes;
    double discount = 0;
    // The last day to pay a pending sale; sent only for the code "pending".
    std::optional<QDate> dueDate;
    QList<SaleItemInput> items;
    // One per sale form: registering again after a lost answer returns the sale already stored
    // instead of selling the goods twice. Empty sends none.
    QString requestId;
};

// The sales screens' one way to the backend: table reads, and procedures that store the sale,
// its installments and its cancellation together with stock and money.
class SalesRepository : public BaseRepository
{
public:
    explicit SalesRepository(SupabaseClient *client = nullptr);

    // The 200 newest, without their lines.
    QCoro::Task<QList<Sale>> listSales(SaleFilter filter) const;
    // With lines and installments; ERR_NOT_FOUND when the backend returns nothing.
    QCoro::Task<Sale> getById(QString id) const;
    // The stored sale; its id and total are what the form goes on with.
    QCoro::Task<Sale> create(SaleInput input) const;
    // The schedule of a credit sale, for the total `create` returned (interest is added by the
    // backend).
    QCoro::Task<void> createInstallments(QString saleId, QString paymentMethodId, int installments,
                                         double total) const;
    // The backend refuses an empty justification; the form leaves that to it.
    QCoro::Task<void> cancel(QString saleId, QString justification) const;

    // Whatever its status; none when no product has the code. Products come with their
    // pictures, so the picker can show covers.
    QCoro::Task<std::optional<Product>> findByBarcode(QString code) const;
    QCoro::Task<QList<Promotion>> listActivePromotions() const;
    // By name.
    QCoro::Task<QList<SaleCustomer>> listActiveCustomers() const;
    QCoro::Task<QList<Product>> listActiveProducts() const;

private:
    // Products are read as the catalog reads them.
    ProductsRepository m_catalog;
};

// The procedures' arguments, apart so their exact shape can be checked without a backend.
namespace sales_params {
QJsonObject create(const SaleInput &input);
QJsonObject installments(const QString &saleId, const QString &paymentMethodId, int installments,
                         double total);
QJsonObject cancel(const QString &saleId, const QString &justification);
} // namespace sales_params
