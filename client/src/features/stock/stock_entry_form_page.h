#pragma once

#include "features/stock/data/stock_repository.h"
#include "shared/models/catalog_registers.h"
#include "shared/models/product.h"
#include "shared/navigation/page.h"
#include "shared/widgets/form_page_frame.h"

#include <QDateTime>
#include <QList>

#include <optional>

class AppBar;
class DropdownField;
class FormAction;
class EffectiveInstantRow;
class ListRow;
class MaterialButton;
class MaterialSwitch;
class MoneyMaskInput;
class QLabel;
class SearchableDropdownField;
class SessionProvider;
class StatusMessage;
class StockProductPicker;
class TextField;

// Goods received into stock: one product, its quantity and unit cost, optionally a supplier, an
// effective instant and a note. A purchase booked as accounts payable continues on the terms
// page. Finishes with true once saved.
class StockEntryFormPage : public Page
{
    Q_OBJECT

public:
    // `productId`, when given and active, is chosen once the products are read.
    explicit StockEntryFormPage(SessionProvider &session, QString productId = {},
                                QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<Product> &product() const;
    const QList<Product> &products() const;
    std::optional<QDateTime> effectiveAt() const;
    // The same for every save of this form, so a repeated press never receives goods twice.
    QString requestId() const { return m_requestId; }

    AppBar *appBar() const { return m_frame.appBar; }
    TextField *barcodeField() const;
    SearchableDropdownField *productField() const;
    TextField *quantityField() const { return m_quantity; }
    MoneyMaskInput *costField() const { return m_cost; }
    QLabel *totalLine() const { return m_total; }
    DropdownField *supplierField() const { return m_supplier; }
    ListRow *effectiveRow() const;
    TextField *noteField() const { return m_note; }
    // Null without manage_payable.
    MaterialSwitch *payableSwitch() const { return m_payable; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *errorLine() const { return m_error; }

    void chooseProduct(const Product &product);
    void setEffectiveAt(const std::optional<QDateTime> &instant);
    QCoro::Task<void> lookUpBarcode();
    QCoro::Task<void> pickEffectiveAt();
    QCoro::Task<void> save();

signals:
    // The first load ended, well or not.
    void loaded();

private:
    QCoro::Task<void> load(QString productId);
    QCoro::Task<void> continueWithTerms(StockEntryInput entry, QString productName);
    static QCoro::Task<void> createDirect(StockEntryInput entry);
    QWidget *buildForm();
    // What choosing a product brings along: its purchase price and payables flag.
    void applyChosenProduct();
    void refreshTotal();
    bool validate();
    double quantity() const;
    // The cost without digits counts as nothing.
    double unitCost() const;
    StockEntryInput input() const;

    SessionProvider &m_session;
    const bool m_viewCosts;
    const bool m_managePayable;
    const QString m_requestId;
    QList<Supplier> m_suppliers;
    bool m_loading = true;
    bool m_termsSaved = false;
    bool m_productChosen = false;

    FormPageFrame m_frame;
    StatusMessage *m_error = nullptr;
    StockProductPicker *m_picker = nullptr;
    TextField *m_quantity = nullptr;
    MoneyMaskInput *m_cost = nullptr;
    QLabel *m_total = nullptr;
    DropdownField *m_supplier = nullptr;
    EffectiveInstantRow *m_effectiveRow = nullptr;
    TextField *m_note = nullptr;
    MaterialSwitch *m_payable = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
