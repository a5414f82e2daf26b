#pragma once

#include "features/financial/account_rows.h"
#include "features/financial/data/financial_records.h"
#include "features/financial/data/financial_repository.h"
#include "features/sales/data/sale_records.h"
#include "shared/models/catalog_registers.h"
#include "shared/navigation/page.h"
#include "shared/widgets/form_page_frame.h"

#include <QDate>
#include <QList>

#include <optional>

class AppBar;
class DropdownField;
class FormAction;
class ListRow;
class MaterialButton;
class MoneyMaskInput;
class SearchableDropdownField;
class SessionProvider;
class StatusMessage;
class TextField;

// What the payable and receivable forms share: description, amount, party, category, due date
// and note, checked together on save. An edited payable of a series reads how many installments
// the series has and asks, on save, whether the change reaches the later ones. Finishes with
// true once saved. PayableFormPage and ReceivableFormPage give it its kind.
class AccountFormPage : public Page
{
    Q_OBJECT

public:
    // The account an edit starts from, whichever its kind; `partyId` is the supplier or customer.
    struct Subject
    {
        std::optional<QString> id;
        QString description;
        double amount = 0;
        std::optional<QString> partyId;
        std::optional<QString> categoryId;
        std::optional<QDate> dueDate;
        std::optional<QString> notes;
        std::optional<QString> referenceId;
    };

    ~AccountFormPage() override;

    account_rows::Kind kind() const { return m_kind; }
    bool isEdit() const { return m_accountId.has_value(); }
    bool isLoading() const { return m_loading; }
    // The edited payable belongs to a series whose count was read.
    bool isSeries() const { return m_seriesCount.has_value(); }
    std::optional<qint64> seriesCount() const { return m_seriesCount; }

    AppBar *appBar() const { return m_frame.appBar; }
    StatusMessage *errorLine() const { return m_error; }
    TextField *descriptionField() const { return m_description; }
    MoneyMaskInput *amountField() const { return m_amount; }
    // Payables only.
    DropdownField *supplierField() const { return m_supplier; }
    // Receivables only.
    SearchableDropdownField *customerField() const { return m_customer; }
    DropdownField *categoryField() const { return m_category; }
    ListRow *dueDateRow() const { return m_dueRow; }
    // Payables only; shown for a series.
    TextField *installmentsField() const { return m_installments; }
    TextField *noteField() const { return m_note; }
    MaterialButton *saveButton() const { return m_save; }

    std::optional<QDate> dueDate() const { return m_dueDate; }
    void setDueDate(const std::optional<QDate> &date);
    QCoro::Task<void> pickDueDate();

    // What saving would send now.
    AccountInput input() const;

    // Checks the fields; for a series asks how far the change goes; then saves.
    QCoro::Task<void> save();

signals:
    // The series count was read, or failed to be; the form is shown.
    void loaded();

protected:
    AccountFormPage(account_rows::Kind kind, SessionProvider &session, QList<Supplier> suppliers,
                    QList<SaleCustomer> customers, QList<FinancialCategory> categories,
                    std::optional<Subject> account, QWidget *parent);

private:
    QWidget *buildForm(const std::optional<Subject> &account);
    QCoro::Task<void> load(QString referenceId);
    bool validate();
    // Asks "Aplicar alteração a"; none when the person cancels.
    QCoro::Task<std::optional<SeriesScope>> askScope();

    account_rows::Kind m_kind;
    SessionProvider &m_session;
    QList<Supplier> m_suppliers;
    QList<SaleCustomer> m_customers;
    QList<FinancialCategory> m_categories;
    std::optional<QString> m_accountId;
    std::optional<QDate> m_dueDate;
    std::optional<qint64> m_seriesCount;
    bool m_loading = false;

    FormPageFrame m_frame;
    StatusMessage *m_error = nullptr;
    TextField *m_description = nullptr;
    MoneyMaskInput *m_amount = nullptr;
    DropdownField *m_supplier = nullptr;
    SearchableDropdownField *m_customer = nullptr;
    DropdownField *m_category = nullptr;
    ListRow *m_dueRow = nullptr;
    TextField *m_installments = nullptr;
    TextField *m_note = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
