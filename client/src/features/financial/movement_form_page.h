#pragma once

#include "features/financial/data/financial_records.h"
#include "features/sales/data/sale_records.h"
#include "shared/models/catalog_registers.h"
#include "shared/navigation/page.h"
#include "shared/widgets/form_page_frame.h"

#include <QList>

class AppBar;
class DropdownField;
class EffectiveInstantRow;
class FormAction;
class MaterialButton;
class SearchableDropdownField;
class SegmentedButton;
class SessionProvider;
class StatusMessage;
class TextField;
struct ManualMovementInput;

// "Nova movimentação": registers a manual income or expense. An expense may name its supplier,
// an income its customer; the date left alone is the moment of saving. Finishes with true once
// saved.
class MovementFormPage : public Page
{
    Q_OBJECT

public:
    // `categories`: the active categories of both directions the movements tab read; the form
    // offers those of the chosen direction.
    MovementFormPage(SessionProvider &session, QList<FinancialCategory> categories,
                     QWidget *parent = nullptr);
    ~MovementFormPage() override;

    bool isLoading() const { return m_loading; }
    AppBar *appBar() const { return m_frame.appBar; }
    SegmentedButton *typeSelector() const { return m_type; }
    TextField *descriptionField() const { return m_description; }
    TextField *amountField() const { return m_amount; }
    DropdownField *categoryField() const { return m_category; }
    DropdownField *supplierField() const { return m_supplier; }
    SearchableDropdownField *customerField() const { return m_customer; }
    EffectiveInstantRow *dateRow() const { return m_date; }
    TextField *noteField() const { return m_note; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *errorLine() const { return m_error; }

    // "in" or "out".
    QString movementType() const;
    // What saving would send now.
    ManualMovementInput input() const;

    QCoro::Task<void> save();

signals:
    // The suppliers and customers were read, or failed to be.
    void loaded();

private:
    QCoro::Task<void> load();
    QWidget *buildForm();
    bool validate();
    void showType();
    void fillCategories();

    SessionProvider &m_session;
    QList<FinancialCategory> m_categories;
    QList<Supplier> m_suppliers;
    QList<SaleCustomer> m_customers;
    bool m_suppliersRead = false;
    bool m_customersRead = false;
    bool m_loading = true;

    FormPageFrame m_frame;
    StatusMessage *m_error = nullptr;
    SegmentedButton *m_type = nullptr;
    TextField *m_description = nullptr;
    TextField *m_amount = nullptr;
    DropdownField *m_category = nullptr;
    DropdownField *m_supplier = nullptr;
    SearchableDropdownField *m_customer = nullptr;
    EffectiveInstantRow *m_date = nullptr;
    TextField *m_note = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
