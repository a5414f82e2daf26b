/*
 * Lists the payable or receivable accounts of one kind under a status and due-date period filter,
 * a page at a time, with the filter's total in the footer and a page bar below the rows. Chip
 * clicks change the filter in `m_state`, reset `m_page` and call `load`. `load` reads the count,
 * total and rows through `PageLoad`, then `showRows` rebuilds the list, the total label and the
 * page bar. A row's sheet hands back an `Action` that `runAction` turns into a status write
 * through `PageWrite`, which is built with `load` as its callback. The form is pushed on the
 * `Navigator` and the tab reads again when it returns saved. `m_syncing` keeps chip updates made
 * from code from being taken as user clicks.
 */
#include "features/financial/accounts_tab.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/financial/data/financial_repository.h"
#include "features/financial/payable_form_page.h"
#include "features/financial/receivable_form_page.h"
#include "features/sales/data/sales_repository.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_bar.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using account_rows::Kind;

namespace {

// What one load reads: the count first, so the page bar knows how far the pages go.
struct AccountsRead
{
    // Feeds `pageCount(m_count)` for the page bar's range and `goToPage`'s clamp.
    qint64 count = 0;
    double total = 0;
    QList<AccountPayable> payables;
    QList<AccountReceivable> receivables;
};

// The three reads run one after another. Only the list of the given kind is filled, so the other
// stays empty. `excludeSalaries` only affects the payable total. Parameters are taken by value, so
// they live in the coroutine frame across each suspension.
QCoro::Task<AccountsRead> readAccounts(std::shared_ptr<FinancialRepository> repository, Kind kind,
                                       FinancialFilter filter, int offset, bool excludeSalaries)
{
    AccountsRead read;
    if (kind == Kind::Payable) {
        read.count = co_await repository->countPayable(filter);
        read.total = co_await repository->sumPayable(excludeSalaries, filter);
        read.payables = co_await repository->listPayable(filter, offset);
    } else {
        read.count = co_await repository->countReceivable(filter);
        read.total = co_await repository->sumReceivable(filter);
        read.receivables = co_await repository->listReceivable(filter, offset);
    }
    co_return read;
}

// Picks the payable or receivable setter by kind. The status strings come from `runAction`.
QCoro::Task<void> writeStatus(std::shared_ptr<FinancialRepository> repository, Kind kind,
                              QString accountId, QString status)
{
    if (kind == Kind::Payable)
        co_await repository->setPayableStatus(std::move(accountId), std::move(status));
    else
        co_await repository->setReceivableStatus(std::move(accountId), std::move(status));
}

// Works for both kinds. The kind is carried by `accountType`, which `runAction` passes in.
QCoro::Task<void> undoStatus(std::shared_ptr<FinancialRepository> repository, QString accountId,
                             QString accountType)
{
    co_await repository->undoAccountStatus(std::move(accountId), std::move(accountType));
}

// What the form offers: suppliers or customers, and the categories of the kind's direction.
struct FormLists
{
    QList<Supplier> suppliers;
    QList<SaleCustomer> customers;
    QList<FinancialCategory> categories;
};

// A payable form gets suppliers and the "out" categories. A receivable form gets active customers
// from a local `SalesRepository` and the "in" categories. An exception from any read reaches
// `openForm`'s catch.
QCoro::Task<FormLists> readFormLists(std::shared_ptr<FinancialRepository> repository, Kind kind)
{
    FormLists lists;
    if (kind == Kind::Payable) {
        lists.suppliers = co_await repository->listSuppliers();
        lists.categories = co_await repository->listCategories(QStringLiteral("out"));
    } else {
        const SalesRepository sales;
        lists.customers = co_await sales.listActiveCustomers();
        lists.categories = co_await repository->listCategories(QStringLiteral("in"));
    }
    co_return lists;
}

// Returns a copy of the first account whose id matches, or none. `openForm` uses this to drop an
// edit whose account is not in the current page's rows.
template <typename Account>
std::optional<Account> findAccount(const QList<Account> &accounts, const QString &id)
{
    const auto found = std::find_if(accounts.cbegin(), accounts.cend(),
                                    [&id](const Account &account) { return account.id == id; });
    if (found == accounts.cend())
        return std::nullopt;
    return *found;
}

// One choice of the actions sheet: a row that closes the sheet with its action.
ListRow *sheetRow(QWidget *parent, const QString &text, const QString &subtitle,
                  const QString &iconName, AccountsTab::Action action)
{
    // The object name is the visible text, so a row can be found by its label.
    auto *row = new ListRow(text, subtitle, parent);
    row->setObjectName(text);
    row->setLeadingIconName(iconName);
    row->setClickable(true);
    // The clicked handler closes the nearest `ModalOverlay` with the action as an int, which
    // `showActions` turns back into an `Action`. With no overlay above the row, the click does
    // nothing. Using `row` as the context ends the connection with the row.
    QObject::connect(row, &ListRow::clicked, row, [row, action] {
        if (ModalOverlay *sheet = ModalOverlay::of(row))
            sheet->done(int(action));
    });
    return row;
}

} // namespace

AccountsTab::AccountsTab(Kind kind, SessionProvider &session, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_session(session)
    , m_repository(std::make_shared<FinancialRepository>())
    , m_presets(movement_periods::presets(true))
{
    // The column is stacked top to bottom: filter chips, the list or error view, the page bar,
    // then the footer.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildFilters());

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_list = new ItemList(body);
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->delegate()->setSubtitleLines(2);
    m_list->setEmptyState(QStringLiteral("receipt_long"),
                          m_kind == Kind::Payable ? QStringLiteral("Nenhuma conta a pagar.")
                                                  : QStringLiteral("Nenhuma conta a receber."));
    // The list shows loading until the first `load` finishes, and that load starts on first show.
    m_list->setLoading(true);
    // The retry button of the error view reads again with the same filter and page.
    m_errorView = new LoadErrorView(
        QString(), [this] { load(); }, body);
    m_body->addWidget(m_list);
    m_body->addWidget(m_errorView);
    layout->addWidget(body, 1);

    m_pageBar = new PageBar(this);
    // Stays hidden until `showRows` finds rows to page through.
    m_pageBar->hide();
    layout->addWidget(m_pageBar);
    layout->addWidget(buildFooter());

    // `m_writes` is handed `load`, so a status write is tied to a fresh read of the tab.
    m_loads = new PageLoad(this, m_errorView);
    m_writes = new PageWrite(this, [this] { return load(); });

    connect(m_list, &ItemList::activated, this,
            [this](const QVariant &id) { showActions(id.toString()); });
    connect(m_pageBar, &PageBar::previousRequested, this, [this] { goToPage(m_page - 1); });
    connect(m_pageBar, &PageBar::nextRequested, this, [this] { goToPage(m_page + 1); });
    // Checks the chips that match the initial `m_state` before any read.
    syncChips();
}

AccountsTab::~AccountsTab() = default;

void AccountsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // `load` sets `m_started`, so later shows keep the rows already read.
    if (!m_started)
        load();
}

QString AccountsTab::permission() const
{
    return m_kind == Kind::Payable ? QStringLiteral("manage_payable")
                                   : QStringLiteral("manage_receivable");
}

bool AccountsTab::mayManage() const
{
    return m_session.hasPermission(permission());
}

QWidget *AccountsTab::buildFilters()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 8, 16, 4);
    column->setSpacing(8);

    // Exclusivity is kept by `syncChips` instead: every click is followed by a resync from the
    // filter.
    m_statusChips = new ChipRow(box);
    m_statusChips->setExclusive(false);
    // Three chips added in this order, so their indices match `AllChip`, `PendingChip` and
    // `SettledChip`.
    for (const QString &text :
         {QStringLiteral("Todas"), QStringLiteral("Pendentes"),
          m_kind == Kind::Payable ? QStringLiteral("Pagas") : QStringLiteral("Recebidas")})
        m_statusChips->addChip(text);
    // The toggled state is ignored. Only the index decides the new status.
    connect(m_statusChips, &ChipRow::chipToggled, this,
            [this](int index, bool) { onStatusChip(index); });
    column->addWidget(m_statusChips);

    m_periodChips = new ChipRow(box);
    m_periodChips->setExclusive(false);
    // Chip `i` stands for `m_presets[i]`, which `syncChips` and `onPeriodChip` rely on.
    for (const movement_periods::Preset &preset : std::as_const(m_presets))
        m_periodChips->addChip(preset.label);
    connect(m_periodChips, &ChipRow::chipToggled, this,
            [this](int index, bool) { onPeriodChip(index); });
    column->addWidget(m_periodChips);
    return box;
}

QWidget *AccountsTab::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 12);
    row->setSpacing(12);
    m_totalLabel = makeTextLabel(QString(), TextStyle::TitleMedium, QColor(AppColors::onSurface),
                                 {}, footer);
    // Needed for the coloured span that `showRows` writes.
    m_totalLabel->setTextFormat(Qt::RichText);
    row->addWidget(m_totalLabel, 1, Qt::AlignVCenter);
    // Permission is checked once, at construction. Without it there is no button and `m_newButton`
    // stays null.
    if (mayManage()) {
        // Beside the total rather than over the rows, so it never hides the last one.
        m_newButton = new MaterialButton(MaterialButton::Variant::Filled,
                                         QStringLiteral("Nova conta"), footer);
        m_newButton->setIconName(QStringLiteral("add"));
        m_newButton->setMinimumHeight(48);
        connect(m_newButton, &MaterialButton::clicked, this, [this] { openForm(std::nullopt); });
        row->addWidget(m_newButton, 0, Qt::AlignVCenter);
    }
    return footer;
}

void AccountsTab::syncChips()
{
    m_syncing = true;
    const std::optional<QString> &status = m_state.filter.status;
    // Exactly one status chip ends up checked, for example "Pendentes" when the status is
    // "pending". A click that unchecks a chip is undone here.
    m_statusChips->chip(AllChip)->setChecked(!status);
    m_statusChips->chip(PendingChip)->setChecked(status == QLatin1String("pending"));
    m_statusChips->chip(SettledChip)->setChecked(status == account_rows::settledStatus(m_kind));
    // Only the preset whose key equals `periodKey` is checked. If none matches, no period chip is.
    for (int i = 0; i < m_presets.size(); ++i)
        m_periodChips->chip(i)->setChecked(m_presets.at(i).key == m_state.periodKey);
    // While this is set, `onStatusChip` and `onPeriodChip` ignore the toggles caused by the
    // `setChecked` calls above.
    m_syncing = false;
}

void AccountsTab::onStatusChip(int index)
{
    if (m_syncing)
        return;
    // Clicking the already-checked "Pendentes" unchecks it, but it sets "pending" again, reloads
    // from page 0, and the resync checks it again.
    switch (index) {
    case PendingChip:
        setStatus(QStringLiteral("pending"));
        break;
    case SettledChip:
        setStatus(account_rows::settledStatus(m_kind));
        break;
    // `AllChip` lands here and clears the status.
    default:
        setStatus(std::nullopt);
        break;
    }
}

void AccountsTab::onPeriodChip(int index)
{
    // Ignores toggles made by `syncChips` and indices outside the preset list.
    if (m_syncing || index < 0 || index >= m_presets.size())
        return;
    const QString key = m_presets.at(index).key;
    if (key == QLatin1String(movement_periods::customKey)) {
        // The chip shows the period the filter has until a range is picked.
        syncChips();
        // Not awaited. The picker's task goes on after this handler returns, and the filter
        // changes only once a range is picked.
        pickCustomPeriod();
        return;
    }
    setPreset(key);
}

void AccountsTab::setStatus(const std::optional<QString> &status)
{
    m_state.filter.status = status;
    reloadFromStart();
}

void AccountsTab::setPreset(const QString &key)
{
    // The preset's range is computed from the current time in the system time zone.
    m_state.setPreset(key, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
    reloadFromStart();
}

void AccountsTab::reloadFromStart()
{
    // A new filter changes the count, so paging starts again at the first page.
    m_page = 0;
    syncChips();
    load();
}

void AccountsTab::goToPage(int page)
{
    // The page is clamped to the known count. With 3 pages, `goToPage(5)` becomes 2, and if 2 is
    // already shown nothing is read.
    const int target = std::clamp(page, 0, movement_periods::pageCount(m_count) - 1);
    if (target == m_page)
        return;
    m_page = target;
    load();
}

void AccountsTab::setSalariesShown(bool shown)
{
    if (shown == m_salariesShown)
        return;
    m_salariesShown = shown;
    // The total differs, not only the rows: read it again.
    if (m_started)
        load();
}

QCoro::Task<void> AccountsTab::pickCustomPeriod()
{
    // Lets the code tell whether the tab was destroyed while the dialog was open.
    QPointer<AccountsTab> self(this);
    const QDateTime now = QDateTime::currentDateTime();
    std::optional<DateRange> initial;
    // The picker opens on the current custom range in local dates. A missing end uses today, and
    // `max` keeps the end from falling before the start, for example a start of the 10th with an
    // end of the 8th gives the 10th to the 10th.
    if (m_state.filter.from) {
        const QDate first = m_state.filter.from->toLocalTime().date();
        const QDate last = m_state.filter.to.value_or(now).toLocalTime().date();
        initial = DateRange{first, std::max(first, last)};
    }
    const QDate first = movement_periods::firstPickableDate(now.date());
    const QDate last = movement_periods::lastPickableDate(now.date());
    const std::optional<DateRange> range
        = co_await DateRangePickerDialog::pick(this, initial, first, last);
    // A cancelled or invalid range leaves the filter and chips as they were.
    if (!self || !range || !range->isValid())
        co_return;
    m_state.setCustom(range->start, range->end, QTimeZone::systemTimeZone());
    reloadFromStart();
}

QCoro::Task<void> AccountsTab::load()
{
    QPointer<AccountsTab> self(this);
    // The local copy keeps the repository alive for the read even if the tab goes away meanwhile.
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    // Set before the first suspension, so a `showEvent` arriving during the read does not start
    // another load.
    m_started = true;
    m_loading = true;
    m_list->setLoading(true);
    m_body->setCurrentWidget(m_list);
    m_pageBar->hide();

    AccountsRead read;
    // The filter and offset are taken before awaiting, so chip changes during the read do not
    // alter this one. For example, page 2 reads from offset `2 * pageSize`.
    const FinancialFilter filter = m_state.filter;
    const int offset = m_page * movement_periods::pageSize;
    auto task = readAccounts(repository, m_kind, filter, offset, !m_salariesShown);
    // On `Stale` the method returns without touching the view or emitting `loaded`.
    const PageLoad::Outcome outcome = co_await m_loads->run(std::move(task), repository, read);
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    m_loading = false;
    m_list->setLoading(false);
    // On failure, the previous rows, count and total are kept behind the error view.
    if (outcome == PageLoad::Outcome::Failed) {
        m_body->setCurrentWidget(m_errorView);
    } else {
        m_count = read.count;
        m_total = read.total;
        m_payables = std::move(read.payables);
        m_receivables = std::move(read.receivables);
        showRows();
    }
    emit loaded();
}

void AccountsTab::showRows()
{
    // Rebuilt from both lists, but after a read only the tab's kind has entries.
    m_lines.clear();
    for (const AccountPayable &account : std::as_const(m_payables))
        m_lines.append(account_rows::lineOf(account));
    for (const AccountReceivable &account : std::as_const(m_receivables))
        m_lines.append(account_rows::lineOf(account));

    const QDate today = QDate::currentDate();
    std::vector<ListItem> rows;
    rows.reserve(size_t(m_lines.size()));
    for (const account_rows::AccountLine &line : std::as_const(m_lines))
        rows.push_back(account_rows::accountRow(m_kind, line, m_salariesShown, today));
    m_list->setItems(std::move(rows));
    syncChips();

    // The amount is HTML-escaped because the label renders rich text.
    m_totalLabel->setText(
        QStringLiteral("<span style=\"color:%1\">Total: </span><b>%2</b>")
            .arg(QColor(AppColors::onSurfaceVariant).name(), formatMoney(m_total).toHtmlEscaped()));
    m_pageBar->setPage(m_page, movement_periods::pageCount(m_count));
    m_pageBar->setCapped(movement_periods::isCapped(m_count));
    // With no rows the page bar is hidden, even though its page values were updated.
    m_pageBar->setVisible(!m_lines.isEmpty());
}

QCoro::Task<void> AccountsTab::showActions(QString accountId)
{
    QPointer<AccountsTab> self(this);
    // Nothing opens for an id not in the current lines, without permission, or for a status where
    // `hasActions` returns false.
    const auto found = std::find_if(
        m_lines.cbegin(), m_lines.cend(),
        [&accountId](const account_rows::AccountLine &line) { return line.id == accountId; });
    if (found == m_lines.cend() || !mayManage() || !account_rows::hasActions(m_kind, found->status))
        co_return;
    const account_rows::AccountLine line = *found;
    const bool payable = m_kind == Kind::Payable;

    // Created without a parent and handed to the bottom sheet to show.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *heading
        = new ListRow(line.description, account_rows::amountText(line, m_salariesShown), content);
    column->addWidget(heading);
    column->addWidget(sheetRow(content, QStringLiteral("Editar conta"), QString(),
                               QStringLiteral("edit"), Action::Edit));
    // A pending account can be settled or cancelled. Any other status that has actions only offers
    // undo.
    if (line.status == QLatin1String("pending")) {
        column->addWidget(sheetRow(content,
                                   payable ? QStringLiteral("Marcar como paga")
                                           : QStringLiteral("Marcar como recebida"),
                                   QString(), QStringLiteral("check_circle"), Action::Settle));
        column->addWidget(sheetRow(content, QStringLiteral("Cancelar conta"), QString(),
                                   QStringLiteral("cancel"), Action::Cancel));
    } else {
        column->addWidget(sheetRow(
            content,
            payable ? QStringLiteral("Desfazer pagamento") : QStringLiteral("Desfazer recebimento"),
            QStringLiteral("Volta a conta para pendente"), QStringLiteral("undo"), Action::Undo));
    }
    // An invalid choice means the sheet was dismissed without picking a row.
    const QVariant choice = co_await BottomSheet::showModal(this, content);
    if (!self || !choice.isValid())
        co_return;
    co_await runAction(accountId, Action(choice.toInt()));
}

QCoro::Task<void> AccountsTab::runAction(QString accountId, Action action)
{
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    switch (action) {
    // An edit is not a write here: the form saves, and `openForm` reads again on success.
    case Action::Edit:
        co_await openForm(accountId);
        co_return;
    case Action::Settle: {
        // The settle, cancel and undo branches all go through `m_writes`, which was given `load`,
        // with the repository kept alive by the local copy.
        auto work = writeStatus(repository, m_kind, accountId, account_rows::settledStatus(m_kind));
        co_await m_writes->run(std::move(work), repository);
        co_return;
    }
    case Action::Cancel: {
        auto work = writeStatus(repository, m_kind, accountId, QStringLiteral("canceled"));
        co_await m_writes->run(std::move(work), repository);
        co_return;
    }
    case Action::Undo: {
        auto work = undoStatus(repository, accountId, account_rows::accountType(m_kind));
        co_await m_writes->run(std::move(work), repository);
        co_return;
    }
    }
}

QCoro::Task<void> AccountsTab::openForm(std::optional<QString> accountId)
{
    QPointer<AccountsTab> self(this);
    // Permission is checked again, since this can be called without the button or the sheet.
    if (!mayManage())
        co_return;
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    FormLists lists;
    // Any failure while reading the lists leaves the tab unchanged.
    try {
        lists = co_await readFormLists(repository, m_kind);
    } catch (...) {
        // Without the lists to choose from the form is not opened, and nothing is said.
        co_return;
    }
    // `self` is checked after the await: if the tab was destroyed, nothing is pushed.
    Navigator *navigator = self ? Navigator::of(this) : nullptr;
    if (!navigator)
        co_return;
    Page *form = nullptr;
    if (m_kind == Kind::Payable) {
        std::optional<AccountPayable> account;
        // Editing an id that is not in the current page's typed rows stops here. The assignment
        // inside the condition fills `account` when the id is found.
        if (accountId && !(account = findAccount(m_payables, *accountId)))
            co_return;
        form = new PayableFormPage(m_session, std::move(lists.suppliers),
                                   std::move(lists.categories), std::move(account));
    } else {
        std::optional<AccountReceivable> account;
        if (accountId && !(account = findAccount(m_receivables, *accountId)))
            co_return;
        form = new ReceivableFormPage(m_session, std::move(lists.customers),
                                      std::move(lists.categories), std::move(account));
    }
    // Waits for the form page to close. A `true` result means it saved.
    const QVariant saved = co_await navigator->push(form);
    if (self && saved.toBool())
        co_await load();
}
