#pragma once

#include "shared/models/product.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;
class SearchableDropdownField;
class TextField;

// How a stock form picks its product: the "Código de barras" field (submitting it looks the
// code up), the "Produto *" drop-down over the active products and, once a product is chosen,
// its pictures with what the form needs to see of it.
class StockProductPicker : public QWidget
{
    Q_OBJECT

public:
    enum class Summary {
        // The name and the line "Estoque: {quantidade}" (entries and exits).
        StockLine,
        // A card with the name, "Estoque do sistema" and the stock in large type (counts).
        SystemStockCard,
    };

    explicit StockProductPicker(Summary summary, QWidget *parent = nullptr);

    // What the drop-down offers; keeps the chosen product when it is among them.
    void setProducts(QList<Product> products);
    const QList<Product> &products() const { return m_products; }
    // Chooses the listed product with this id; false, choosing nothing, when it is not listed.
    bool chooseById(const QString &productId);
    // Any product, listed or not: a code finds inactive products too.
    void choose(const Product &product);
    const std::optional<Product> &product() const { return m_product; }

    // Finds the product that carries the typed code; an unknown code or a failure is told in
    // a snack bar.
    QCoro::Task<void> lookUpBarcode();

    TextField *barcodeField() const { return m_barcode; }
    SearchableDropdownField *productField() const { return m_productField; }
    // The chosen product's stock as shown, empty with none.
    QString stockText() const;

signals:
    // A product was chosen, by the drop-down, by a code or by the form.
    void productChanged();

private:
    void showRows();
    void showProduct();

    Summary m_summary;
    QList<Product> m_products;
    std::optional<Product> m_product;
    bool m_lookingUp = false;

    TextField *m_barcode = nullptr;
    SearchableDropdownField *m_productField = nullptr;
    QWidget *m_chosen = nullptr;
    QVBoxLayout *m_chosenLayout = nullptr;
    QLabel *m_stock = nullptr;
};
