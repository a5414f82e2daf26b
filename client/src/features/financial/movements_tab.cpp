/*
 * Shows one page of financial movements under a filter, with chips for type, status and period, a
 * category dropdown and a line of totals. Every filter change goes through applyFilter, which
 * edits m_state, returns to the first page, mirrors the state back onto the widgets with syncChips
 * and calls load. load reads the count, the page, the sums and the categories through PageLoad;
 * showRows then rebuilds the rows, the dropdown, the totals and the page bar. Activating a row
 * either settles a pending sale through a payment dialog and PageWrite, or pushes the movement's
 * detail page.
 */
#include "features/financial/movements_tab.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/financial/data/financial_repository.h"
#include "features/financial/movement_detail_page.h"
#include "features/financial/movement_form_page.h"
#include "features/financial/movement_rows.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/page.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/page_bar.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The filter chips, in their order on the row.
enum FilterChip { AllChip = 0, InChip = 1, OutChip = 2, PendingChip = 3 };

// Gates the movement form, the new button, the empty state's action and settling a sale straight
// from its row.
const QString registerPermission = QStringLiteral("register_financial_movement");

// What one load reads: the count first, so the page bar knows how far the pages go.
struct MovementsRead
{
    // Feeds goToPage and the page bar, which derive the page count and the capped flag from it.
    qint64 total = 0;
    QList<FinancialMovement> movements;
    MovementTotals totals;
    QList<FinancialCategory> categories;
};

// The four reads run one after another, not at once; if any of them throws, the task ends without
// a result.
QCoro::Task<MovementsRead> readMovements(std::shared_ptr<FinancialRepository> repository,
                                         FinancialFilter filter, int offset)
{
    MovementsRead read;
    read.total = co_await repository->countMovements(filter);
    // `offset` arrives already computed by the caller as the page index times the page size.
    read.movements = co_await repository->listMovements(filter, offset);
    read.totals = co_await repository->sumMovements(filter);
    read.categories = co_await repository->listCategories();
    co_return read;
}

// The methods a sale can be settled with: a failure offers none.
QCoro::Task<QList<PaymentMethod>> paymentChoices(std::shared_ptr<FinancialRepository> repository)
{
    QList<PaymentMethod> methods;
    try {
        methods = co_await repository->listPaymentMethods(true);
    } catch (...) {
        // A failed read yields an empty list, so the dialog then offers only "Cancelar".
        co_return {};
    }
    // The method coded "pending" is removed, so the dialog never offers it as a way to settle.
    methods.removeIf(
        [](const PaymentMethod &method) { return method.code == QLatin1String("pending"); });
    co_return methods;
}

QCoro::Task<void> settleSale(std::shared_ptr<FinancialRepository> repository, QString movementId,
                             QString code)
{
    co_await repository->setSalePendingPaid(std::move(movementId), std::move(code));
}

// Builds a rich-text fragment: the plain label, then the amount in bold in the tone's colour. For
// example, "Saldo" with "-R$ 5,00" and the Error tone gives "Saldo <b style=\"color:#rrggbb\">-R$
// 5,00</b>". The amount is HTML-escaped because the totals label renders rich text.
QString colouredMoney(const QString &label, const QString &amount, ListTone tone)
{
    return QStringLiteral("%1 <b style=\"color:%2\">%3</b>")
        .arg(label, QColor(ListItemDelegate::toneColour(tone)).name(), amount.toHtmlEscaped());
}

} // namespace

// The constructor does not read anything itself; the list stays in its loading state until
// something calls load().
MovementsTab::MovementsTab(SessionProvider &session, std::optional<QString> initialType,
                           QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_repository(std::make_shared<FinancialRepository>())
    , m_formFactory([this](const QList<FinancialCategory> &categories) -> Page * {
        return new MovementFormPage(m_session, categories);
    })
    , m_detailFactory([](const FinancialMovement &movement) -> Page * {
        return new MovementDetailPage(movement);
    })
    , m_presets(movement_periods::presets(false))
{
    // Set before the closing syncChips so the "Entradas" or "Saídas" chip starts checked.
    m_state.filter.movementType = initialType;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildFilters());

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_list = new ItemList(body);
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->delegate()->setSubtitleLines(2);
    // The empty state carries an action label only when the user may register movements.
    m_list->setEmptyState(QStringLiteral("payments"), QStringLiteral("Nenhuma movimentação."),
                          mayRegister() ? QStringLiteral("Nova movimentação") : QString());
    m_list->setLoading(true);
    // The error view's retry runs the same load as the refresh button.
    m_errorView = new LoadErrorView(
        QString(), [this] { load(); }, body);
    m_body->addWidget(m_list);
    m_body->addWidget(m_errorView);
    layout->addWidget(body, 1);

    m_pageBar = new PageBar(this);
    m_pageBar->hide();
    layout->addWidget(m_pageBar);

    // PageLoad receives the error view; PageWrite is built with load() as its follow-up after a
    // write.
    m_loads = new PageLoad(this, m_errorView);
    m_writes = new PageWrite(this, [this] { return load(); });

    connect(m_list, &ItemList::activated, this,
            [this](const QVariant &id) { openMovement(id.toString()); });
    connect(m_list, &ItemList::emptyActionTriggered, this, [this] { openForm(); });
    connect(m_pageBar, &PageBar::previousRequested, this, [this] { goToPage(m_page - 1); });
    connect(m_pageBar, &PageBar::nextRequested, this, [this] { goToPage(m_page + 1); });
    syncChips();
}

MovementsTab::~MovementsTab() = default;

bool MovementsTab::mayRegister() const
{
    return m_session.hasPermission(registerPermission);
}

QWidget *MovementsTab::buildFilters()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 8, 16, 4);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_filterChips = new ChipRow(box);
    // The rows are not exclusive themselves; syncChips decides which chips are checked from
    // m_state after every change.
    m_filterChips->setExclusive(false);
    for (const QString &text : {QStringLiteral("Todas"), QStringLiteral("Entradas"),
                                QStringLiteral("Saídas"), QStringLiteral("Pendentes")})
        m_filterChips->addChip(text);
    connect(m_filterChips, &ChipRow::chipToggled, this, &MovementsTab::onFilterChip);
    top->addWidget(m_filterChips, 1);

    m_category = new DropdownField(QStringLiteral("Categoria"), box);
    m_category->setEmptyText(QStringLiteral("Categoria"));
    m_category->setFixedWidth(220);
    m_category->addItem(QStringLiteral("Todas"));
    // Index 0 ("Todas") is added without data, so its id is invalid and clears the category
    // filter.
    connect(m_category, &DropdownField::activated, this, [this](int index) {
        const QVariant id = m_category->itemData(index);
        applyFilter([&id](movement_periods::MovementFilterState &state) {
            state.setCategory(id.isValid() ? std::optional(id.toString()) : std::nullopt);
        });
    });
    top->addWidget(m_category, 0, Qt::AlignVCenter);

    m_refresh = new IconButton(QStringLiteral("refresh"), box);
    m_refresh->setToolTip(QStringLiteral("Atualizar"));
    connect(m_refresh, &IconButton::clicked, this, [this] { load(); });
    top->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_periodChips = new ChipRow(box);
    m_periodChips->setExclusive(false);
    for (const movement_periods::Preset &preset : std::as_const(m_presets))
        m_periodChips->addChip(preset.label);
    // The checked flag is ignored: any toggle counts as choosing that period, and syncChips then
    // restores the checks from the state.
    connect(m_periodChips, &ChipRow::chipToggled, this,
            [this](int index, bool) { onPeriodChip(index); });
    column->addWidget(m_periodChips);

    auto *summary = new QHBoxLayout;
    summary->setSpacing(12);
    m_totalsLabel
        = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::onSurfaceVariant, {}, box);
    m_totalsLabel->setTextFormat(Qt::RichText);
    summary->addWidget(m_totalsLabel, 1);
    if (mayRegister()) {
        m_newButton = new MaterialButton(MaterialButton::Variant::Tonal,
                                         QStringLiteral("Nova movimentação manual"), box);
        m_newButton->setIconName(QStringLiteral("add"));
        // Hidden until a load brings rows; showRows shows it only when the page is not empty.
        m_newButton->hide();
        connect(m_newButton, &MaterialButton::clicked, this, [this] { openForm(); });
        summary->addWidget(m_newButton);
    }
    column->addLayout(summary);
    return box;
}

void MovementsTab::syncChips()
{
    // setChecked emits chipToggled; while m_syncing is set, onFilterChip and onPeriodChip return
    // early, so mirroring the state never re-enters applyFilter.
    m_syncing = true;
    const FinancialFilter &filter = m_state.filter;
    m_filterChips->chip(AllChip)->setChecked(m_state.isAll());
    m_filterChips->chip(InChip)->setChecked(filter.movementType == QLatin1String("in"));
    m_filterChips->chip(OutChip)->setChecked(filter.movementType == QLatin1String("out"));
    m_filterChips->chip(PendingChip)->setChecked(filter.status == QLatin1String("pending"));
    for (int i = 0; i < m_presets.size(); ++i)
        m_periodChips->chip(i)->setChecked(m_presets.at(i).key == m_state.periodKey);
    // findData returns -1 when the filter's category is not among the loaded items, as before the
    // first load; std::max turns that into 0, so the dropdown shows "Todas".
    const int category = filter.categoryId ? m_category->findData(*filter.categoryId) : 0;
    m_category->setCurrentIndex(std::max(category, 0));
    m_syncing = false;
}

void MovementsTab::onFilterChip(int index, bool checked)
{
    if (m_syncing)
        return;
    // Any index other than the three named chips, which means AllChip, selects everything whatever
    // `checked` is.
    applyFilter([index, checked](movement_periods::MovementFilterState &state) {
        switch (index) {
        case InChip:
            state.setType(QStringLiteral("in"), checked);
            break;
        case OutChip:
            state.setType(QStringLiteral("out"), checked);
            break;
        case PendingChip:
            state.setPending(checked);
            break;
        default:
            state.selectAll();
            break;
        }
    });
}

void MovementsTab::onPeriodChip(int index)
{
    if (m_syncing || index < 0 || index >= m_presets.size())
        return;
    const QString key = m_presets.at(index).key;
    if (key == QLatin1String(movement_periods::customKey)) {
        // The chip shows the period the filter has until a range is picked.
        syncChips();
        pickCustomPeriod();
        return;
    }
    applyFilter([&key](movement_periods::MovementFilterState &state) {
        // The preset's range is computed from the clock and the system time zone at the moment of
        // the click.
        state.setPreset(key, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
    });
}

void MovementsTab::applyFilter(
    const std::function<void(movement_periods::MovementFilterState &)> &change)
{
    change(m_state);
    // Going back to page 0 keeps the offset from pointing past the results of a narrower filter.
    m_page = 0;
    syncChips();
    load();
}

void MovementsTab::goToPage(int page)
{
    const int last = movement_periods::pageCount(m_total) - 1;
    // For example, with 3 pages, goToPage(5) lands on page 2; a target equal to the current page
    // causes no read.
    const int target = std::clamp(page, 0, last);
    if (target == m_page)
        return;
    m_page = target;
    load();
}

QCoro::Task<void> MovementsTab::pickCustomPeriod()
{
    // The QPointer detects a tab destroyed while the picker dialog was awaited.
    QPointer<MovementsTab> self(this);
    const QDateTime now = QDateTime::currentDateTime();
    std::optional<DateRange> initial;
    // The dialog starts on the current filter's days in local time, with the end defaulting to
    // today; std::max keeps the end from falling before the start.
    if (m_state.filter.from) {
        const QDate first = m_state.filter.from->toLocalTime().date();
        const QDate last = m_state.filter.to.value_or(now).toLocalTime().date();
        initial = DateRange{first, std::max(first, last)};
    }
    const QDate first = movement_periods::firstPickableDate(now.date());
    const QDate last = movement_periods::lastPickableDate(now.date());
    const std::optional<DateRange> range
        = co_await DateRangePickerDialog::pick(this, initial, first, last);
    // A cancelled dialog, an invalid range or a destroyed tab leaves the filter as it was.
    if (!self || !range || !range->isValid())
        co_return;
    const DateRange picked = *range;
    applyFilter([&picked](movement_periods::MovementFilterState &state) {
        state.setCustom(picked.start, picked.end, QTimeZone::systemTimeZone());
    });
}

QCoro::Task<void> MovementsTab::load()
{
    // Copying the shared pointer keeps the repository alive across the awaits even if the tab is
    // destroyed meanwhile.
    QPointer<MovementsTab> self(this);
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    m_loading = true;
    m_list->setLoading(true);
    m_body->setCurrentWidget(m_list);
    m_pageBar->hide();
    if (m_newButton)
        m_newButton->hide();

    MovementsRead read;
    // The filter and offset are copied at the start, so later changes to m_state do not alter this
    // read.
    const FinancialFilter filter = m_state.filter;
    const int offset = m_page * movement_periods::pageSize;
    auto task = readMovements(repository, filter, offset);
    const PageLoad::Outcome outcome = co_await m_loads->run(std::move(task), repository, read);
    // On a Stale outcome, nothing is stored and `loaded` is not emitted.
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    m_loading = false;
    m_list->setLoading(false);
    if (outcome == PageLoad::Outcome::Failed) {
        // On failure, the previous movements, totals and count stay in place; only the error view
        // is shown.
        m_body->setCurrentWidget(m_errorView);
    } else {
        m_total = read.total;
        m_movements = std::move(read.movements);
        m_totals = read.totals;
        m_categories = std::move(read.categories);
        showRows();
    }
    // Emitted after both success and failure, but not after a stale load.
    emit loaded();
}

void MovementsTab::showRows()
{
    // A single `now` serves every row, so overdue checks agree across the whole page.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<ListItem> rows;
    rows.reserve(size_t(m_movements.size()));
    for (const FinancialMovement &movement : std::as_const(m_movements))
        rows.push_back(movement_rows::movementRow(movement, now));
    m_list->setItems(std::move(rows));

    // The dropdown is rebuilt on every load; syncChips then reselects the filter's category by its
    // id.
    m_category->clear();
    m_category->addItem(QStringLiteral("Todas"));
    for (const FinancialCategory &category : std::as_const(m_categories))
        m_category->addItem(category.name, category.id);
    syncChips();

    m_totalsLabel->setText(
        colouredMoney(QStringLiteral("Entradas"), formatMoney(m_totals.in), ListTone::Success)
        + QStringLiteral("&nbsp;&nbsp;•&nbsp;&nbsp;")
        + colouredMoney(QStringLiteral("Saídas"), formatMoney(m_totals.out), ListTone::Error)
        + QStringLiteral("&nbsp;&nbsp;•&nbsp;&nbsp;")
        + colouredMoney(QStringLiteral("Saldo"), formatMoney(m_totals.balance),
                        m_totals.balance < 0 ? ListTone::Error : ListTone::Neutral));

    // The page bar and the new button appear only when the page has rows; an empty page relies on
    // the empty state's action instead.
    const bool hasRows = !m_movements.isEmpty();
    m_pageBar->setPage(m_page, movement_periods::pageCount(m_total));
    m_pageBar->setCapped(movement_periods::isCapped(m_total));
    m_pageBar->setVisible(hasRows);
    if (m_newButton)
        m_newButton->setVisible(hasRows);
}

QCoro::Task<void> MovementsTab::openForm()
{
    QPointer<MovementsTab> self(this);
    Navigator *navigator = Navigator::of(this);
    // The factory is called only with permission; delete on a null form does nothing.
    Page *form = mayRegister() && m_formFactory ? m_formFactory(m_categories) : nullptr;
    if (!navigator || !form) {
        delete form;
        co_return;
    }
    const QVariant saved = co_await navigator->push(form);
    // A result of true from the form means it saved, so the list is read again.
    if (self && saved.toBool())
        co_await load();
}

QCoro::Task<void> MovementsTab::openMovement(QString movementId)
{
    // Only the movements of the current page are searched; an unknown id does nothing.
    const auto found = std::find_if(
        m_movements.cbegin(), m_movements.cend(),
        [&movementId](const FinancialMovement &row) { return row.id == movementId; });
    if (found == m_movements.cend())
        co_return;
    // A pending sale opened by someone without permission to register falls through to the detail
    // page.
    if (movement_rows::isPendingSale(*found) && mayRegister()) {
        co_await markSalePaid(movementId);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    Page *detail = m_detailFactory ? m_detailFactory(*found) : nullptr;
    if (!navigator || !detail) {
        delete detail;
        co_return;
    }
    co_await navigator->push(detail);
}

QCoro::Task<void> MovementsTab::markSalePaid(QString movementId)
{
    QPointer<MovementsTab> self(this);
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    // The methods are fetched before the dialog is built; `self` is checked because the tab may
    // have been destroyed during the await.
    const QList<PaymentMethod> methods = co_await paymentChoices(repository);
    if (!self)
        co_return;

    auto *dialog = new MaterialDialog(this, QStringLiteral("Receber pagamento"));
    auto *options = new QWidget;
    auto *column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PaymentMethod &method : methods) {
        auto *row = new ListRow(method.label, QString(), options);
        row->setObjectName(method.code);
        row->setClickable(true);
        row->setDense(true);
        // A click closes the dialog with that method's code; "Cancelar" closes it with an invalid
        // QVariant.
        connect(row, &ListRow::clicked, dialog,
                [dialog, code = method.code] { dialog->done(code); });
        column->addWidget(row);
    }
    dialog->setContent(options);
    dialog->addAction(QStringLiteral("Cancelar"), QVariant());
    const QVariant choice = co_await dialog->open();
    if (!self || !choice.isValid())
        co_return;

    // Runs through PageWrite, which was built with load() as its follow-up after a write.
    auto work = settleSale(repository, movementId, choice.toString());
    co_await m_writes->run(std::move(work), repository);
}
