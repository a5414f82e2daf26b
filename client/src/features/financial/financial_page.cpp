/*
 * Builds the financial book. Without the view_financial permission the page shows only a message.
 * Otherwise it starts the salary renewals and builds a segment bar whose segments match stacked
 * pages one to one, because m_tabs and m_tabWidgets share the selector's index. The Employees tab,
 * the salaries toggle and the employees menu entry appear only with view_salary. The movements tab
 * reads its data the first time it is shown, F5 reloads the current list, and the menu pushes
 * related pages onto the navigator.
 */
#include "features/financial/financial_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/customers/customers_page.h"
#include "features/employees/data/employees_repository.h"
#include "features/employees/employees_page.h"
#include "features/financial/categories_page.h"
#include "features/financial/closings_page.h"
#include "features/financial/data/financial_repository.h"
#include "features/financial/movements_tab.h"
#include "features/financial/payables_tab.h"
#include "features/financial/receivables_tab.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Gates three things: the Employees tab, the salaries toggle in the bar and the "Colaboradores"
// menu entry.
const QString salaryPermission = QStringLiteral("view_salary");

// Movements, and any value not listed, falls through to the label after the switch.
QString tabLabel(FinancialPage::Tab tab)
{
    switch (tab) {
    case FinancialPage::Payables:
        return QStringLiteral("A pagar");
    case FinancialPage::Receivables:
        return QStringLiteral("A receber");
    case FinancialPage::Employees:
        return QStringLiteral("Colaboradores");
    case FinancialPage::Movements:
        break;
    }
    return QStringLiteral("Movimentações");
}

} // namespace

FinancialPage::FinancialPage(SessionProvider &session, int initialTab,
                             std::optional<QString> initialType, bool inShell, QWidget *parent)
    : Page(parent)
    , m_session(session)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!inShell)
        layout->addWidget(new AppBar(QStringLiteral("Financeiro"), this));

    if (!m_session.hasPermission(QStringLiteral("view_financial"))) {
        layout->addWidget(makeTextLabel(QStringLiteral("Sem permissão para ver o financeiro."),
                                        TextStyle::BodyLarge, QColor(AppColors::onSurfaceVariant),
                                        LabelFlag::Centred | LabelFlag::WordWrap),
                          1);
        // No book is built on this path, so m_selector stays unset; currentTab checks for it and
        // answers Movements.
        return;
    }
    // The salary payables of new periods are made when the book opens; nothing waits for it.
    startSalaryRenewals(QStringLiteral("FinancialPage"));
    buildBook(initialTab, std::move(initialType));
}

FinancialPage::~FinancialPage() = default;

void FinancialPage::buildBook(int initialTab, std::optional<QString> initialType)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const bool seesSalaries = m_session.hasPermission(salaryPermission);
    // This order fixes the segment index, the stacked page index and the m_tabWidgets index
    // together: with salaries, Employees is index 3.
    m_tabs = {Movements, Payables, Receivables};
    if (seesSalaries)
        m_tabs.append(Employees);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 8, 0);
    bar->setSpacing(8);
    m_selector = new SegmentedButton(this);
    for (const Tab tab : std::as_const(m_tabs))
        m_selector->addSegment(tabLabel(tab));
    bar->addWidget(m_selector, 1);
    // Without the permission m_salaries is never made, and salariesShown then always answers
    // false.
    if (seesSalaries) {
        m_salaries = new IconButton(QString(), this);
        connect(m_salaries, &IconButton::clicked, this,
                [this] { setSalariesShown(!m_salariesOn); });
        bar->addWidget(m_salaries);
    }
    m_menu = new IconButton(QStringLiteral("more_vert"), this);
    m_menu->setToolTip(QStringLiteral("Mais opções"));
    connect(m_menu, &IconButton::clicked, this, [this] { openMenu(); });
    bar->addWidget(m_menu);
    layout->addLayout(bar);

    auto *pages = new QWidget(this);
    m_pages = new QStackedLayout(pages);
    for (const Tab tab : std::as_const(m_tabs)) {
        QWidget *widget = nullptr;
        if (tab == Movements) {
            m_movements = new MovementsTab(m_session, std::move(initialType), pages);
            widget = m_movements;
        } else if (tab == Payables) {
            auto *payables = new PayablesTab(m_session, pages);
            // Only the payables tab follows the salaries toggle.
            connect(this, &FinancialPage::salariesShownChanged, payables,
                    &AccountsTab::setSalariesShown);
            widget = payables;
        } else if (tab == Receivables) {
            widget = new ReceivablesTab(m_session, pages);
        } else {
            widget = new EmployeesPage(m_session, EmployeesPage::Mode::Tab, {}, nullptr, pages);
        }
        m_tabWidgets.append(widget);
        m_pages->addWidget(widget);
    }
    layout->addWidget(pages, 1);
    // Runs after the payables tab is connected, so that tab receives the starting state through
    // the emitted signal.
    setSalariesShown(true);

    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] {
        // Movements reloads through its own pointer; another current page reloads only if it casts
        // to AccountsTab, and is skipped otherwise.
        if (currentTab() == Movements)
            m_movements->load();
        else if (auto *accounts = qobject_cast<AccountsTab *>(m_pages->currentWidget()))
            accounts->load();
    });

    // Tab 3 exists only for those who may see salaries.
    const int first = initialTab >= 0 && initialTab < m_tabs.size() ? initialTab : 0;
    // An initialTab out of range falls back to 0: for example 3 without view_salary, where m_tabs
    // has only 3 entries.
    m_selector->setCurrentIndex(first);
    // Connected after the index is set, so setting the start index does not call showTab here; the
    // queued call below shows the first page.
    connect(m_selector, &SegmentedButton::currentChanged, this, &FinancialPage::showTab);
    // Once whoever made the page has connected to the tabs' signals.
    QMetaObject::invokeMethod(
        this, [this] { showTab(m_selector->currentIndex()); }, Qt::QueuedConnection);
}

QWidget *FinancialPage::tab(Tab tab) const
{
    const qsizetype index = m_tabs.indexOf(tab);
    // A tab that was not built, such as Employees without the permission, gives nullptr.
    return index < 0 ? nullptr : m_tabWidgets.at(index);
}

FinancialPage::Tab FinancialPage::currentTab() const
{
    if (!m_selector)
        return Movements;
    // An index with no entry in m_tabs reads as Movements.
    return m_tabs.value(m_selector->currentIndex(), Movements);
}

void FinancialPage::showTab(int index)
{
    // Ignores indices that have no page, such as -1 from an empty selection.
    if (index < 0 || index >= m_tabs.size())
        return;
    m_pages->setCurrentIndex(index);
    // A tab keeps what it read while the others are shown.
    if (m_tabs.at(index) == Movements && !m_movementsStarted) {
        m_movementsStarted = true;
        m_movements->load();
    }
}

bool FinancialPage::salariesShown() const
{
    // Both conditions are needed, because m_salariesOn is set even when no toggle exists.
    return m_salaries && m_salariesOn;
}

void FinancialPage::setSalariesShown(bool shown)
{
    m_salariesOn = shown;
    if (m_salaries) {
        m_salaries->setIconName(shown ? QStringLiteral("visibility")
                                      : QStringLiteral("visibility_off"));
        m_salaries->setToolTip(shown ? QStringLiteral("Ocultar salários")
                                     : QStringLiteral("Mostrar salários"));
    }
    // Emits the effective value, not m_salariesOn: without the permission the payables tab always
    // gets false.
    emit salariesShownChanged(salariesShown());
}

QCoro::Task<void> FinancialPage::openMenu()
{
    // The page may be destroyed while the popup is awaited; self turns null in that case and is
    // checked after the await.
    QPointer<FinancialPage> self(this);
    QStringList entries{QStringLiteral("Clientes"), QStringLiteral("Categorias"),
                        QStringLiteral("Fechamentos")};
    if (m_session.hasPermission(salaryPermission))
        entries.append(QStringLiteral("Colaboradores"));
    auto *menu = new PopupMenu(this);
    for (const QString &entry : std::as_const(entries))
        menu->addItem(entry);
    menu->setAnchor(QRect(m_menu->mapTo(window(), QPoint(0, 0)), m_menu->size()));
    // A dismissed popup gives an invalid QVariant, which the check below ends on.
    const QVariant choice = co_await menu->popup();
    if (!self || !choice.isValid())
        co_return;
    // The choice is matched by title because "Colaboradores" is present only with view_salary; an
    // index past the end gives an empty title, caught below.
    const QString title = entries.value(choice.toInt());
    Navigator *navigator = Navigator::of(this);
    if (!navigator || title.isEmpty())
        co_return;
    if (title == QLatin1String("Clientes"))
        navigator->push(new CustomersPage(m_session));
    else if (title == QLatin1String("Colaboradores"))
        navigator->push(new EmployeesPage(m_session));
    else if (title == QLatin1String("Categorias"))
        navigator->push(new CategoriesPage(m_session));
    else if (title == QLatin1String("Fechamentos"))
        navigator->push(new ClosingsPage(m_session));
}
