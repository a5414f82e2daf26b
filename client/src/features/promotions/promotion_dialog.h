#pragma once

#include "features/promotions/data/promotion_form_data.h"
#include "shared/models/product.h"
#include "shared/widgets/material_dialog.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct Promotion;
class IconButton;
class ListRow;
class MaterialSwitch;
class MoneyMaskInput;
class QLabel;
class QScrollArea;
class SegmentedButton;
class TextField;

// Creates or edits a promotion: name, an amount or a percentage, the period in whole days (or
// none) and the products, or all of them. "Salvar" checks the fields in a fixed order, names
// the first fault in a snack bar and finishes with the form only when all pass.
class PromotionDialog : public MaterialDialog
{
    Q_OBJECT

public:
    // `promotion` is the one edited, or none for a new one; `products` are those the picker
    // offers.
    PromotionDialog(QWidget *context, const std::optional<Promotion> &promotion,
                    const QStringList &selectedIds, const QList<Product> &products);

    TextField *nameField() const { return m_name; }
    SegmentedButton *typeButton() const { return m_type; }
    MoneyMaskInput *amountField() const { return m_amount; }
    TextField *percentField() const { return m_percent; }
    MaterialSwitch *unlimitedSwitch() const { return m_unlimited; }
    MaterialSwitch *allProductsSwitch() const { return m_allProducts; }
    ListRow *startRow() const { return m_startRow; }
    ListRow *endRow() const { return m_endRow; }
    ListRow *productsRow() const { return m_productsRow; }
    MaterialButton *saveButton() const { return m_save; }

    std::optional<QDate> startDate() const { return m_start; }
    void setStartDate(std::optional<QDate> date);
    std::optional<QDate> endDate() const { return m_end; }
    void setEndDate(std::optional<QDate> date);
    QStringList selectedIds() const { return m_selected; }
    void setSelectedIds(const QStringList &ids);

    // The first fault of the fields, in the order "Salvar" checks them; none when they pass.
    std::optional<QString> validationMessage() const;
    // What the dialog finishes with once the fields pass.
    PromotionFormData formData() const;

    // Opens the dialog; none when it was closed without saving.
    static QCoro::Task<std::optional<PromotionFormData>> ask(QWidget *context,
                                                             std::optional<Promotion> promotion,
                                                             QStringList selectedIds,
                                                             QList<Product> products);

private:
    bool isPercent() const;
    void onSaveClicked();
    void onTypeChanged();
    void onUnlimitedToggled();
    void onAllProductsToggled();
    void updateProductsRow();
    void updateScrollHeight();
    QCoro::Task<void> pickStart();
    QCoro::Task<void> pickEnd();
    QCoro::Task<void> pickProducts();

    QList<Product> m_products;
    QStringList m_selected;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    TextField *m_name = nullptr;
    SegmentedButton *m_type = nullptr;
    MoneyMaskInput *m_amount = nullptr;
    TextField *m_percent = nullptr;
    MaterialSwitch *m_unlimited = nullptr;
    QLabel *m_unlimitedHint = nullptr;
    ListRow *m_startRow = nullptr;
    ListRow *m_endRow = nullptr;
    IconButton *m_clearEnd = nullptr;
    MaterialSwitch *m_allProducts = nullptr;
    ListRow *m_productsRow = nullptr;
    MaterialButton *m_save = nullptr;
};
