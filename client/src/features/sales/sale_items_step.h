#pragma once

#include "shared/models/product.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

struct SaleFormState;
class Card;
class KeystrokeDetector;
class MaterialButton;
class QKeyEvent;
class QLabel;
class QTimer;
class QVBoxLayout;
class TextField;

// Step 1: the cart. Products come from the barcode field, from the picker, or from a scanner
// whatever has the focus on this step; services from their picker. Quantities change by steps
// of one, never past a product's stock, and each line may take a discount.
class SaleItemsStep : public QWidget
{
    Q_OBJECT

public:
    SaleItemsStep(SaleFormState &state, QWidget *parent = nullptr);
    ~SaleItemsStep() override;

    // Draws the cart and the buttons from the state.
    void refresh();

    // Adds the product as the pricing rules allow; a refusal is told in a snack bar.
    void addProduct(const Product &product);
    // Looks the typed code up and adds its product; the field is emptied once one is found.
    QCoro::Task<void> scanBarcode();
    QCoro::Task<void> openProductPicker();
    QCoro::Task<void> openServicePicker();
    QCoro::Task<void> editLineDiscount(int index);

    TextField *barcodeField() const { return m_barcode; }
    MaterialButton *productButton() const { return m_productButton; }
    MaterialButton *serviceButton() const { return m_serviceButton; }
    // One widget per cart line, in cart order, holding the line's controls.
    const QList<QWidget *> &lineRows() const { return m_lineRows; }
    QString subtotalText() const;

    // A key typed while this step shows and no field has it: it goes to the barcode field, so
    // a scanner (or a person) can type a code whatever has the focus. False for keys that are
    // not text.
    bool takeTypedKey(QKeyEvent *event);
    // An Enter that closes a scanner's burst wherever it arrived: the code is looked up, and the
    // form does not move on. False for any other Enter.
    bool takeBurstEnd();

signals:
    // The cart changed.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildLine(int index);

    SaleFormState &m_state;
    std::unique_ptr<KeystrokeDetector> m_keys;
    // Scanners that send no Enter are known by their burst and the pause after it.
    QTimer *m_burstPause = nullptr;
    bool m_lookingUp = false;

    TextField *m_barcode = nullptr;
    MaterialButton *m_productButton = nullptr;
    MaterialButton *m_serviceButton = nullptr;
    Card *m_cart = nullptr;
    QVBoxLayout *m_cartLayout = nullptr;
    QList<QWidget *> m_lineRows;
    QLabel *m_subtotal = nullptr;
};
