/*
 * Shows entries, exits and adjustments in three tabs, each with its own list, error view, PageLoad
 * and, when the session allows it, a new-record button. A tab loads the first time it is shown,
 * and again on F5, on a retry from its error view, after its form saves, or after an entry is
 * cancelled or an exit reversed. Loaded records go to m_entries, m_exits or m_adjustments, and
 * showRows turns them into list items. Every read and write is given the shared repository, and
 * each continuation after a co_await first checks that the page still exists.
 */
#include "features/stock/stock_page.h"

#include "features/stock/data/stock_repository.h"
#include "features/stock/stock_adjustment_form_page.h"
#include "features/stock/stock_entry_form_page.h"
#include "features/stock/stock_exit_form_page.h"
#include "features/stock/stock_rows.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/justification_dialog.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/tab_bar.h"

#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct TabText
{
    QString label;
    QString icon;
    QString empty;
    QString permission;
    QString newText;
};

// Entries, and any value the switch does not match, fall through to the return below, so every tab
// gets text.
TabText textOf(StockPage::Tab tab)
{
    switch (tab) {
    case StockPage::Exits:
        return {QStringLiteral("Saídas"), QStringLiteral("output"),
                QStringLiteral("Nenhuma saída registrada."), QStringLiteral("register_exits"),
                QStringLiteral("Nova saída")};
    case StockPage::Adjustments:
        return {QStringLiteral("Ajustes"), QStringLiteral("tune"),
                QStringLiteral("Nenhum ajuste registrado."), QStringLiteral("adjust_stock"),
                QStringLiteral("Novo ajuste")};
    case StockPage::Entries:
        break;
    }
    return {QStringLiteral("Entradas"), QStringLiteral("input"),
            QStringLiteral("Nenhuma entrada registrada."), QStringLiteral("register_entries"),
            QStringLiteral("Nova entrada")};
}

// Tabs and pages are added in this order, and showTab and load treat a tab bar index as a Tab, so
// this order must match the enum's values.
constexpr std::array allTabs{StockPage::Entries, StockPage::Exits, StockPage::Adjustments};

// The pointer returned points into the list and lasts only until a load replaces that list.
template <typename Record> const Record *findById(const QList<Record> &records, const QString &id)
{
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&id](const Record &record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
}

} // namespace

StockPage::StockPage(SessionProvider &session, int initialTab, bool inShell, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_repository(std::make_shared<StockRepository>())
    , m_formFactory([this](Tab tab) { return defaultForm(tab); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Inside a shell the page adds no app bar of its own.
    if (!inShell)
        layout->addWidget(new AppBar(QString(), this));
    m_tabBar = new TabBar(this);
    layout->addWidget(m_tabBar);

    m_thumbnails = new PhotoThumbnailSource(this);
    // PageWrite is given a reload of whichever tab is current when it calls it.
    m_writes = new PageWrite(this, [this] { return load(Tab(m_tabBar->currentIndex())); });
    auto *pages = new QWidget(this);
    m_pages = new QStackedLayout(pages);
    for (const Tab tab : allTabs) {
        m_tabBar->addTab(textOf(tab).label, textOf(tab).icon);
        m_pages->addWidget(buildTab(tab));
    }
    layout->addWidget(pages, 1);

    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { load(Tab(m_tabBar->currentIndex())); });

    // An out-of-range start is clamped: 7 gives 2 (Adjustments), and -1 gives 0.
    const int first = std::clamp(initialTab, 0, int(allTabs.size()) - 1);
    m_tabBar->setCurrentIndex(first);
    m_pages->setCurrentIndex(first);
    // Only the first tab's button is visible; showTab repeats this on every tab change.
    for (const Tab tab : allTabs) {
        if (m_tabs.at(tab).newButton)
            m_tabs.at(tab).newButton->setVisible(tab == first);
    }
    connect(m_tabBar, &TabBar::currentChanged, this, &StockPage::showTab);
    // Once whoever made the page has connected to loaded().
    QMetaObject::invokeMethod(
        this, [this] { showTab(m_tabBar->currentIndex()); }, Qt::QueuedConnection);
}

StockPage::~StockPage() = default;

Page *StockPage::defaultForm(Tab tab) const
{
    switch (tab) {
    case Entries:
        return new StockEntryFormPage(m_session);
    case Exits:
        return new StockExitFormPage(m_session);
    case Adjustments:
        break;
    }
    return new StockAdjustmentFormPage(m_session);
}

QWidget *StockPage::buildTab(Tab tab)
{
    const TabText text = textOf(tab);
    // The tab's widgets are stored in m_tabs under the tab's own index for load, showRows and
    // showTab to find.
    TabView &view = m_tabs.at(tab);
    auto *page = new QWidget;
    view.body = new QStackedLayout(page);
    view.list = new ItemList(page);
    view.list->delegate()->setSubtitleLines(2);
    view.list->setEmptyState(text.icon, text.empty);
    view.list->setThumbnailSource(m_thumbnails);
    view.list->setLoading(true);
    view.errorView = new LoadErrorView(
        QString(), [this, tab] { load(tab); }, page);
    view.loads = new PageLoad(this, view.errorView);
    view.body->addWidget(view.list);
    view.body->addWidget(view.errorView);
    // Each row action carries the record's id and a key; keys other than these two are ignored.
    connect(view.list, &ItemList::actionTriggered, this,
            [this](const QVariant &id, const QString &key) {
                if (key == QLatin1String(stock_rows::cancelEntryKey))
                    cancelEntry(id.toString());
                else if (key == QLatin1String(stock_rows::reverseExitKey))
                    reverseExit(id.toString());
            });

    // Without the tab's permission there is no button, and every loop over the buttons skips the
    // null.
    if (m_session.hasPermission(text.permission)) {
        // The parent is the page, not the tab's widget, so the button floats above the list where
        // placeNewButtons puts it.
        view.newButton = new MaterialButton(MaterialButton::Variant::Filled, text.newText, this);
        view.newButton->setIconName(QStringLiteral("add"));
        connect(view.newButton, &MaterialButton::clicked, this, [this, tab] { openForm(tab); });
    }
    return page;
}

void StockPage::showTab(int index)
{
    m_pages->setCurrentIndex(index);
    for (const Tab tab : allTabs) {
        if (m_tabs.at(tab).newButton)
            m_tabs.at(tab).newButton->setVisible(tab == index);
    }
    placeNewButtons();
    // A tab keeps what it read while the others are shown.
    if (!m_tabs.at(index).started)
        load(Tab(index));
}

void StockPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The floating buttons are repositioned on every resize.
    placeNewButtons();
}

void StockPage::placeNewButtons()
{
    for (const TabView &view : m_tabs) {
        if (!view.newButton)
            continue;
        placeFloatingButton(view.newButton);
    }
}

QCoro::Task<void> StockPage::load(Tab tab)
{
    QPointer<StockPage> self(this);
    // The copied shared_ptr keeps the repository alive across the await and is handed to run as
    // well.
    const std::shared_ptr<StockRepository> repository = m_repository;
    TabView &view = m_tabs.at(tab);
    // The tab is marked as started before the read, so switching back to it while the read is
    // running starts no second load.
    view.started = true;
    view.loading = true;
    view.list->setLoading(true);
    view.body->setCurrentWidget(view.list);

    PageLoad::Outcome outcome = PageLoad::Outcome::Stale;
    if (tab == Entries) {
        QList<StockEntry> rows;
        auto read = repository->listEntries();
        outcome = co_await view.loads->run(std::move(read), repository, rows);
        // The stored records change only on Loaded, so after a failed read findById still searches
        // the previous rows.
        if (outcome == PageLoad::Outcome::Loaded)
            m_entries = std::move(rows);
    } else {
        QList<StockMovement> rows;
        auto read = tab == Exits ? repository->listExits() : repository->listAdjustments();
        outcome = co_await view.loads->run(std::move(read), repository, rows);
        if (outcome == PageLoad::Outcome::Loaded)
            (tab == Exits ? m_exits : m_adjustments) = std::move(rows);
    }
    // A Stale outcome returns here, leaving the list in its loading state and emitting nothing.
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    view.loading = false;
    view.list->setLoading(false);
    // A failed read shows the error view; a loaded one shows the rows; loaded(tab) is emitted in
    // both cases.
    if (outcome == PageLoad::Outcome::Failed)
        view.body->setCurrentWidget(view.errorView);
    else
        showRows(tab);
    emit loaded(tab);
}

void StockPage::showRows(Tab tab)
{
    std::vector<ListItem> rows;
    if (tab == Entries) {
        // Entry and exit rows get mayReverse from that tab's register permission; adjustment rows
        // take no such flag.
        const bool mayReverse = m_session.hasPermission(QStringLiteral("register_entries"));
        rows.reserve(size_t(m_entries.size()));
        for (const StockEntry &entry : std::as_const(m_entries))
            rows.push_back(stock_rows::entryRow(entry, mayReverse));
    } else if (tab == Exits) {
        const bool mayReverse = m_session.hasPermission(QStringLiteral("register_exits"));
        rows.reserve(size_t(m_exits.size()));
        for (const StockMovement &exit : std::as_const(m_exits))
            rows.push_back(stock_rows::exitRow(exit, mayReverse));
    } else {
        rows.reserve(size_t(m_adjustments.size()));
        for (const StockMovement &adjustment : std::as_const(m_adjustments))
            rows.push_back(stock_rows::adjustmentRow(adjustment));
    }
    m_tabs.at(tab).list->setItems(std::move(rows));
}

QCoro::Task<void> StockPage::cancelEntry(QString entryId)
{
    QPointer<StockPage> self(this);
    // The entry points into m_entries, which a load can replace, so its product name is read
    // before the dialog is awaited and the pointer is not used afterwards.
    const StockEntry *entry = findById(m_entries, entryId);
    if (!entry)
        co_return;
    const QString product = entry->productName.value_or(QStringLiteral("Produto"));
    const QString title = QStringLiteral("Cancelar entrada");
    const QString message
        = QStringLiteral("A entrada de \"%1\" será estornada (estoque e compra gerada revertem).")
              .arg(product);
    const std::optional<QString> reason
        = co_await JustificationDialog::ask(this, title, message, title);
    // Closing the dialog without a reason ends here, with nothing sent.
    if (!self || !reason)
        co_return;
    const std::shared_ptr<StockRepository> repository = m_repository;
    auto work = repository->cancelEntry(entryId, *reason);
    const PageWrite::Outcome outcome
        = co_await m_writes->run(std::move(work), repository, PageWrite::When::Never);
    // Only a successful write shows the snack bar and reloads the entries.
    if (!self || outcome != PageWrite::Outcome::Succeeded)
        co_return;
    SnackBar::showMessage(this, QStringLiteral("Entrada cancelada e estornada."));
    // The reload is awaited, so cancelEntry ends only once the list has been refreshed.
    co_await load(Entries);
}

QCoro::Task<void> StockPage::reverseExit(QString movementId)
{
    QPointer<StockPage> self(this);
    // As with entries, the pointer is used only before the dialog is awaited.
    const StockMovement *exit = findById(m_exits, movementId);
    if (!exit)
        co_return;
    const QString product = exit->productName.value_or(QStringLiteral("Produto"));
    const QString title = QStringLiteral("Estornar saída");
    const QString message
        = QStringLiteral("A saída de \"%1\" será estornada (estoque é devolvido). "
                         "Após o estorno, registre novamente a saída correta.")
              .arg(product);
    const QString confirm = QStringLiteral("Estornar");
    const std::optional<QString> reason
        = co_await JustificationDialog::ask(this, title, message, confirm);
    if (!self || !reason)
        co_return;
    const std::shared_ptr<StockRepository> repository = m_repository;
    auto work = repository->cancelExit(movementId, *reason);
    const PageWrite::Outcome outcome
        = co_await m_writes->run(std::move(work), repository, PageWrite::When::Never);
    if (!self || outcome != PageWrite::Outcome::Succeeded)
        co_return;
    SnackBar::showMessage(this, QStringLiteral("Saída estornada e estoque devolvido."));
    // Reloading the exits shows the reversal in the list.
    co_await load(Exits);
}

QCoro::Task<void> StockPage::openForm(Tab tab)
{
    QPointer<StockPage> self(this);
    Navigator *navigator = Navigator::of(this);
    Page *form = m_formFactory ? m_formFactory(tab) : nullptr;
    // Deleting a null form does nothing, so this covers a missing navigator, a missing form, or
    // both.
    if (!navigator || !form) {
        delete form;
        co_return;
    }
    // The value the form finished with comes back from push; a form that finishes with true once
    // saved, as the exit form does, triggers a reload of its tab.
    const QVariant saved = co_await navigator->push(form);
    if (self && saved.toBool())
        co_await load(tab);
}
