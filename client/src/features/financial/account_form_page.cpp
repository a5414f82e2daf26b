/*
 * Builds and drives the create or edit form of one payable or receivable. The constructor checks
 * the kind's permission, builds the fields and, for a payable that carries a reference id, reads
 * the series count before the form is shown; load fills and reveals the installments field. save
 * checks the fields, turns them into an AccountInput, asks the scope for a series payable, and
 * hands one of the free repository coroutines below to FormAction, finishing with true on success.
 * Each coroutine holds a QPointer to the page and stops if the page is gone after an await.
 */
#include "features/financial/account_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/financial/account_form_rules.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/exact_money.h"
#include "shared/utils/formats.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/searchable_picker.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using account_rows::Kind;

namespace {

constexpr int formMaxWidth = 520;
constexpr int scopeDialogWidth = 460;

QCoro::Task<void> createAccount(Kind kind, AccountInput input)
{
    // Each helper builds its own repository for the one call, so the work handed to FormAction
    // holds only copied values and never the page.
    const FinancialRepository repository;
    if (kind == Kind::Payable)
        co_await repository.createPayable(std::move(input));
    else
        co_await repository.createReceivable(std::move(input));
}

QCoro::Task<void> updatePayable(QString accountId, AccountInput input, SeriesScope scope,
                                std::optional<int> installmentCount)
{
    const FinancialRepository repository;
    co_await repository.updatePayable(std::move(accountId), std::move(input), scope,
                                      installmentCount);
}

QCoro::Task<void> updateReceivable(QString accountId, AccountInput input)
{
    const FinancialRepository repository;
    co_await repository.updateReceivable(std::move(accountId), std::move(input));
}

// Failures are not caught here; load catches them and carries on without a count.
QCoro::Task<qint64> readSeriesCount(QString referenceId)
{
    const FinancialRepository repository;
    co_return co_await repository.countSeries(std::move(referenceId));
}

QString titleOf(Kind kind, bool edit)
{
    if (kind == Kind::Payable)
        return edit ? QStringLiteral("Editar conta a pagar") : QStringLiteral("Nova conta a pagar");
    return edit ? QStringLiteral("Editar conta a receber") : QStringLiteral("Nova conta a receber");
}

// One choice of the scope question; its object name is the scope, for whoever drives the form.
ListRow *scopeRow(QWidget *parent, MaterialDialog *dialog, const QString &text,
                  const QString &subtitle, SeriesScope scope)
{
    // Clicking ends the dialog with the scope's integer, which askScope turns back into a
    // SeriesScope with toInt.
    auto *row = new ListRow(text, subtitle, parent);
    row->setObjectName(scope == SeriesScope::Single ? QStringLiteral("single")
                                                    : QStringLiteral("future"));
    row->setClickable(true);
    QObject::connect(row, &ListRow::clicked, dialog, [dialog, scope] { dialog->done(int(scope)); });
    return row;
}

} // namespace

AccountFormPage::AccountFormPage(Kind kind, SessionProvider &session, QList<Supplier> suppliers,
                                 QList<SaleCustomer> customers, QList<FinancialCategory> categories,
                                 std::optional<Subject> account, QWidget *parent)
    : Page(parent)
    , m_kind(kind)
    , m_session(session)
    , m_suppliers(std::move(suppliers))
    , m_customers(std::move(customers))
    , m_categories(std::move(categories))
{
    // A Subject without an id still fills the fields, but isEdit stays false, so saving creates a
    // new account instead of updating one.
    if (account)
        m_accountId = account->id;
    const QString title = titleOf(m_kind, isEdit());
    const QString permission = m_kind == Kind::Payable ? QStringLiteral("manage_payable")
                                                       : QStringLiteral("manage_receivable");
    // Without the permission only the notice is built and the constructor returns before
    // buildForm, so every field pointer and m_action stay null; save returns early on the null
    // m_action.
    if (!m_session.hasPermission(permission)) {
        QLabel *denied = makeTextLabel(QStringLiteral("Sem permissão."), TextStyle::BodyLarge,
                                       QColor(AppColors::onSurfaceVariant),
                                       LabelFlag::Centred | LabelFlag::WordWrap);
        m_frame = FormPageFrame::build(this, title, denied);
        m_frame.showForm();
        return;
    }
    m_frame = FormPageFrame::build(this, title, buildForm(account));
    // The frame is not shown here: it waits until load has read the count. load starts running
    // without being awaited, and m_loading stays true until it ends.
    if (m_kind == Kind::Payable && account && account->referenceId) {
        m_loading = true;
        load(*account->referenceId);
    } else {
        m_frame.showForm();
    }
}

AccountFormPage::~AccountFormPage() = default;

QWidget *AccountFormPage::buildForm(const std::optional<Subject> &account)
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_error = new StatusMessage(AppColors::error, form);
    column->addWidget(m_error);

    m_description = new TextField(QStringLiteral("Descrição *"), form);
    column->addWidget(m_description);

    m_amount = new MoneyMaskInput(form);
    m_amount->setLabelText(QStringLiteral("Valor *"));
    column->addWidget(m_amount);

    // The party is read from the account whatever its kind; it preselects a supplier for a payable
    // or a customer for a receivable.
    const std::optional<QString> partyId = account ? account->partyId : std::nullopt;
    if (m_kind == Kind::Payable) {
        m_supplier = new DropdownField(QStringLiteral("Fornecedor"), form);
        m_supplier->addItem(QStringLiteral("Sem fornecedor"));
        for (const Supplier &supplier : std::as_const(m_suppliers))
            m_supplier->addItem(supplier.name, supplier.id);
        // Index 0 is "Sem fornecedor", which has no data; std::max turns a findData miss (-1) into
        // that entry, so a supplier missing from the list shows as none.
        m_supplier->setCurrentIndex(partyId ? std::max(m_supplier->findData(*partyId), 0) : 0);
        column->addWidget(m_supplier);
    } else {
        m_customer = new SearchableDropdownField(QStringLiteral("Cliente"), form);
        m_customer->setEmptyChoiceText(QStringLiteral("Sem cliente"));
        // One row per customer in the same order, so a row index is also an index into
        // m_customers, which input() relies on.
        QList<PickerRow> rows;
        // Stays -1 when there is no party or it matches no customer; input() reads a negative
        // index as no customer.
        int chosen = -1;
        for (const SaleCustomer &customer : std::as_const(m_customers)) {
            if (partyId == customer.id)
                chosen = int(rows.size());
            PickerRow row;
            row.label = customer.name;
            // A customer without a document gets an empty subtitle.
            row.subtitle = customer.document.value_or(QString()).trimmed();
            rows.append(row);
        }
        m_customer->setRows(rows);
        m_customer->setCurrentIndex(chosen);
        column->addWidget(m_customer);
    }

    m_category = new DropdownField(QStringLiteral("Categoria"), form);
    m_category->addItem(QStringLiteral("Sem categoria"));
    for (const FinancialCategory &category : std::as_const(m_categories))
        m_category->addItem(category.name, category.id);
    const std::optional<QString> categoryId = account ? account->categoryId : std::nullopt;
    m_category->setCurrentIndex(categoryId ? std::max(m_category->findData(*categoryId), 0) : 0);
    column->addWidget(m_category);

    m_dueRow = new ListRow(QStringLiteral("Vencimento"), QString(), form);
    m_dueRow->setLeadingIconName(QStringLiteral("calendar_today"));
    m_dueRow->setClickable(true);
    connect(m_dueRow, &ListRow::clicked, this, [this] { pickDueDate(); });
    column->addWidget(m_dueRow);

    if (m_kind == Kind::Payable) {
        m_installments = new TextField(QStringLiteral("Número de parcelas"), form);
        // Only a keyboard hint; the typed text is still checked by isValidInstallments on save.
        m_installments->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
        m_installments->setHelperText(QStringLiteral("Total da série (não canceladas)"));
        // Hidden until load has read a series count; for a payable outside a series it is never
        // shown and never checked.
        m_installments->hide();
        column->addWidget(m_installments);
    }

    m_note = new TextField(QStringLiteral("Observação"), form);
    m_note->setLineCount(2);
    column->addWidget(m_note);

    m_save = new MaterialButton(MaterialButton::Variant::Filled,
                                isEdit()                  ? QStringLiteral("Salvar alterações")
                                : m_kind == Kind::Payable ? QStringLiteral("Criar conta a pagar")
                                                          : QStringLiteral("Criar conta a receber"),
                                form);
    column->addWidget(m_save);
    column->addStretch(1);

    if (account) {
        m_description->setText(account->description);
        // The stored amount is rounded to cents before it goes into the money mask.
        m_amount->setValue(roundToCents(account->amount));
        m_note->setText(account->notes.value_or(QString()));
    }
    // Must come after m_dueRow exists, because setDueDate writes the row's subtitle; no date shows
    // "Sem vencimento".
    setDueDate(account ? account->dueDate : std::nullopt);

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    QList<QWidget *> controls{m_description, m_amount, m_category, m_dueRow, m_note};
    // The casts give the braced list one element type; the field that this kind does not build is
    // null and is skipped.
    for (QWidget *control : {static_cast<QWidget *>(m_supplier), static_cast<QWidget *>(m_customer),
                             static_cast<QWidget *>(m_installments)}) {
        if (control)
            controls.append(control);
    }
    m_action->addControls(controls);
    m_action->setCheck([this] { return validate(); });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    return form;
}

// The page can be destroyed while the count is read, so the QPointer is checked before any member
// is touched.
QCoro::Task<void> AccountFormPage::load(QString referenceId)
{
    // Without the count the payable is edited alone, as if it had no series.
    QPointer<AccountFormPage> self(this);
    std::optional<qint64> count;
    try {
        // Any failure is swallowed and count stays none, which leaves the payable edited on its
        // own.
        count = co_await readSeriesCount(referenceId);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_seriesCount = count;
    if (count) {
        // The field starts with the current count; if the person clears it, saving leaves the
        // series' count as it is.
        m_installments->setText(QString::number(*count));
        m_installments->show();
    }
    m_loading = false;
    // The form is shown and loaded is emitted whether the read worked or not.
    m_frame.showForm();
    emit loaded();
}

void AccountFormPage::setDueDate(const std::optional<QDate> &date)
{
    m_dueDate = date;
    m_dueRow->setSubtitle(date ? formatDate(date) : QStringLiteral("Sem vencimento"));
}

QCoro::Task<void> AccountFormPage::pickDueDate()
{
    QPointer<AccountFormPage> self(this);
    // For a current year Y the picker runs from 1 January Y-2 to 1 January Y+5 and opens on the
    // account's due date or on the date seven days from now.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate initial = account_form_rules::initialDueDate(m_dueDate, now);
    const QDate first = account_form_rules::firstDueDate(now.date());
    const QDate last = account_form_rules::lastDueDate(now.date());
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, initial, first, last);
    // A closed picker gives none and the date stays as it was, so the picker cannot clear a date
    // that is already set.
    if (self && picked)
        setDueDate(picked);
}

bool AccountFormPage::validate()
{
    // All checks run and set their error texts before the results are combined, so every bad field
    // is marked in one pass.
    const bool described = !m_description->text().trimmed().isEmpty();
    m_description->setErrorText(described ? QString() : QStringLiteral("Informe a descrição"));
    // An empty or unreadable amount reads as -1, so it fails just like zero does.
    const bool valued = m_amount->value().value_or(-1) > 0;
    m_amount->field()->setErrorText(valued ? QString() : QStringLiteral("Valor inválido"));
    bool counted = true;
    // The installments text is checked only for a series, where the field is shown.
    if (isSeries()) {
        counted = account_form_rules::isValidInstallments(m_installments->text());
        m_installments->setErrorText(counted ? QString() : QStringLiteral("Valor inválido"));
    }
    return described && valued && counted;
}

AccountInput AccountFormPage::input() const
{
    AccountInput input;
    input.description = m_description->text().trimmed();
    // The -1 for a missing amount never reaches a save, because save calls validate first.
    input.amount = m_amount->value().value_or(-1);
    if (m_supplier) {
        // "Sem fornecedor" carries no data, so the variant is invalid and no party is sent.
        const QVariant supplier = m_supplier->currentData();
        if (supplier.isValid())
            input.partyId = supplier.toString();
    } else if (m_customer) {
        // An index of -1 (no customer chosen) or one past the list sends no party.
        const int customer = m_customer->currentIndex();
        if (customer >= 0 && customer < m_customers.size())
            input.partyId = m_customers.at(customer).id;
    }
    const QVariant category = m_category->currentData();
    if (category.isValid())
        input.categoryId = category.toString();
    input.dueDate = m_dueDate;
    input.notes = trimmedOrNone(m_note->text());
    return input;
}

QCoro::Task<std::optional<SeriesScope>> AccountFormPage::askScope()
{
    // The dialog is parented to the page; the two rows end it with a scope, and "Cancelar" ends it
    // with an empty variant.
    auto *dialog = new MaterialDialog(this, QStringLiteral("Aplicar alteração a"));
    auto *options = new QWidget;
    auto *column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scopeRow(options, dialog, QStringLiteral("Somente esta parcela"), QString(),
                               SeriesScope::Single));
    column->addWidget(
        scopeRow(options, dialog, QStringLiteral("Esta e as futuras"),
                 QStringLiteral("Atualiza datas, valor e demais campos das próximas parcelas"),
                 SeriesScope::Future));
    dialog->setContent(options);
    // Wide enough for the second choice's explanation on one line.
    dialog->setPanelWidth(scopeDialogWidth);
    dialog->addAction(QStringLiteral("Cancelar"), QVariant());
    const QVariant choice = co_await dialog->open();
    // An invalid variant means the question was cancelled or closed.
    if (!choice.isValid())
        co_return std::nullopt;
    co_return SeriesScope(choice.toInt());
}

QCoro::Task<void> AccountFormPage::save()
{
    QPointer<AccountFormPage> self(this);
    // Returns early on a page built without permission (null action), while an earlier submit is
    // still running, or when a field fails its check.
    if (!m_action || m_action->isBusy() || !validate())
        co_return;
    // The input and the kind are copied before any await, so the work captures values and sends
    // what the form held when save was clicked.
    const AccountInput account = input();
    const Kind kind = m_kind;
    FormAction::Work work;
    // Without an id the account is created, whatever the kind.
    if (!m_accountId) {
        work = [kind, account] {
            return createAccount(kind, account);
        };
    } else if (kind == Kind::Receivable) {
        work = [id = *m_accountId, account] {
            return updateReceivable(id, account);
        };
    } else {
        // A payable outside a series keeps Single and skips the question.
        SeriesScope scope = SeriesScope::Single;
        if (isSeries()) {
            const std::optional<SeriesScope> chosen = co_await askScope();
            // A cancelled question saves nothing and leaves the form as it is.
            if (!self || !chosen)
                co_return;
            scope = *chosen;
        }
        // For example, Future with "12" sends 12; Single, an empty field or an invalid text sends
        // none.
        const std::optional<int> count
            = account_form_rules::sentInstallmentCount(scope, m_installments->text());
        work = [id = *m_accountId, account, scope, count] {
            return updatePayable(id, account, scope, count);
        };
    }
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    // The page finishes only on success; it must still exist after the submit.
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}
