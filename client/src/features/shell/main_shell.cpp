/*
 * Hosts the app's main frame and switches at wideShellWidth between a wide layout with a
 * navigation rail and a narrow one with an app bar and bottom bar. Both navigation views are kept
 * in step, and one page is shown at a time. refresh is the single point that rebuilds destinations
 * from the access and width, re-selects by label, toggles visibility and swaps the page. Each
 * layout has its own bell and avatar, and bell and avatar return the visible pair. reloadCount and
 * the notifications sheet feed the badges, and the tour is registered on first show.
 */
#include "features/shell/main_shell.h"

#include "app/theme/app_colors.h"
#include "features/financial/financial_page.h"
#include "features/notifications/data/notifications_repository.h"
#include "features/notifications/notifications_sheet.h"
#include "features/products/products_page.h"
#include "features/settings/settings_hub_page.h"
#include "features/shell/placeholder_page.h"
#include "features/shell/shell_destinations.h"
#include "features/stock/stock_page.h"
#include "features/tutorial/tutorial_controller.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/titled_page.h"
#include "shared/utils/asset_names.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/avatar_button.h"
#include "shared/widgets/badge.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/navigation_bar.h"
#include "shared/widgets/navigation_item.h"
#include "shared/widgets/navigation_rail.h"
#include "shared/widgets/text_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Set as a dynamic property on bells, avatars and navigation items, carrying their tour keys.
const QString tourKeyProperty = QStringLiteral("tourKey");
const QString moreLabel = QStringLiteral("Mais");
const QString productsLabel = QStringLiteral("Produtos");
const QString stockLabel = QStringLiteral("Estoque");
const QString financialLabel = QStringLiteral("Financeiro");
// The rail has room for a larger picture than the narrow layout's app bar.
constexpr int railAvatarRadius = 16;
constexpr int barAvatarRadius = 14;
constexpr int badgeTextSize = 9;

QString pageTitle(const QString &label)
{
    // The Mais destination is titled Configurações; every other label is its own title.
    return label == moreLabel ? QStringLiteral("Configurações") : label;
}

} // namespace

MainShell::MainShell(ShellAccess access, TutorialController *tour,
                     std::shared_ptr<NotificationsRepository> notifications, QWidget *parent)
    : QWidget(parent)
    , m_access(std::move(access))
    , m_tour(tour)
    , m_notifications(notifications ? std::move(notifications)
                                    : std::make_shared<NotificationsRepository>())
{
    m_appBar = new AppBar(QString(), this);
    m_appBar->setBackButton(AppBar::BackButton::Never);
    // Both layouts' bells and avatars are built up front, so a width change only shows and hides
    // them.
    m_barBell = makeBell();
    m_appBar->addActionWidget(m_barBell);
    m_barAvatar = makeAvatar(barAvatarRadius);
    m_appBar->addActionWidget(m_barAvatar);

    m_rail = new NavigationRail(this);
    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 8, 0, 8);
    headerLayout->setSpacing(0);
    m_railBell = makeBell();
    headerLayout->addWidget(m_railBell);
    m_railAvatar = makeAvatar(railAvatarRadius);
    headerLayout->addWidget(m_railAvatar);
    m_rail->setHeader(header);

    m_divider = new QFrame(this);
    m_divider->setFixedWidth(1);
    fillBackground(m_divider, AppColors::outlineVariant);

    m_bar = new NavigationBar(this);

    auto *pageArea = new QWidget(this);
    m_pageHost = new QStackedLayout(pageArea);
    m_pageHost->setContentsMargins(0, 0, 0, 0);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_rail);
    middle->addWidget(m_divider);
    middle->addWidget(pageArea, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addLayout(middle, 1);
    layout->addWidget(m_bar);

    connect(m_rail, &NavigationView::currentChanged, this, &MainShell::onNavigationChanged);
    connect(m_bar, &NavigationView::currentChanged, this, &MainShell::onNavigationChanged);

    refresh();
}

MainShell::~MainShell() = default;

IconButton *MainShell::makeBell()
{
    auto *bell = new IconButton(QStringLiteral("notifications"));
    bell->setToolTip(QStringLiteral("Notificações"));
    bell->setProperty(qPrintable(tourKeyProperty), QStringLiteral("shell.bell"));
    auto *badge = new Badge(bell);
    badge->setOffset(QPoint(6, 6));
    badge->setTextPixelSize(badgeTextSize);
    // Each badge starts from the current count and is kept in m_badges, so setPendingCount updates
    // the rail's and the bar's together.
    badge->setText(pendingBadgeText(m_pendingCount));
    m_badges.append(badge);
    connect(bell, &IconButton::clicked, this, &MainShell::openNotifications);
    return bell;
}

AvatarButton *MainShell::makeAvatar(int radius)
{
    // An empty path means no picture: the customer placeholder stands in for it.
    auto *avatar = new AvatarButton(m_access.photoPath, radius, QStringLiteral("person_outline"),
                                    AssetNames::customerPlaceholder);
    avatar->setToolTip(QStringLiteral("Meu Perfil"));
    avatar->setAccessibleName(QStringLiteral("Meu Perfil"));
    avatar->setProperty(qPrintable(tourKeyProperty), QStringLiteral("shell.avatar"));
    connect(avatar, &AvatarButton::clicked, this, &MainShell::openProfile);
    return avatar;
}

IconButton *MainShell::bell() const
{
    return m_wide ? m_railBell : m_barBell;
}

AvatarButton *MainShell::avatar() const
{
    return m_wide ? m_railAvatar : m_barAvatar;
}

QString MainShell::badgeText() const
{
    return pendingBadgeText(m_pendingCount);
}

void MainShell::setPendingCount(int count)
{
    m_pendingCount = count;
    for (Badge *badge : std::as_const(m_badges))
        badge->setText(pendingBadgeText(count));
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a change across wideShellWidth triggers refresh; other resizes keep the current
    // destinations and page.
    if ((width() >= wideShellWidth) != m_wide)
        refresh();
}

void MainShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent runs each time the shell is shown again; m_started limits the count load and tour
    // registration to the first time.
    if (m_started)
        return;
    m_started = true;
    // The load runs detached; the badges show the initial count until it returns.
    reloadCount();
    // The tour drives this shell and usually outlives it, hence the guarded actions. A shell
    // made without one (a test of the shell alone) runs no tour.
    if (m_tour) {
        const QPointer<MainShell> self(this);
        m_tour->registerShell(
            this,
            [self] {
                if (self)
                    self->openProfile();
            },
            [self](int position) {
                if (self)
                    self->selectTourScreen(position);
            });
        m_tour->tryAutoStart();
    }
}

void MainShell::refresh()
{
    m_wide = width() >= wideShellWidth;
    const QList<ShellDestination> destinations = shellDestinations(m_access, width());
    // Selection is kept by label, not index, because the destination list differs between widths.
    int selected = -1;
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations.at(i).label == m_selectedLabel)
            selected = i;
    }
    // The kept destination is gone (narrower window, a permission removed): back to the first.
    if (selected < 0) {
        selected = 0;
        // This relies on shellDestinations returning at least one destination.
        m_selectedLabel = destinations.first().label;
    }

    // The views are rebuilt only when the list itself changed, so a resize that keeps the same
    // destinations leaves their items in place.
    if (destinations != m_destinations) {
        m_destinations = destinations;
        for (NavigationView *view :
             {static_cast<NavigationView *>(m_rail), static_cast<NavigationView *>(m_bar)}) {
            // Blocking signals keeps clearing, adding and setting the index from calling
            // onNavigationChanged and re-entering refresh.
            const QSignalBlocker blocker(view);
            view->clearDestinations();
            for (const ShellDestination &destination : destinations) {
                const int index = view->addDestination(destination.iconName, destination.label);
                if (!destination.tourKey.isEmpty())
                    view->item(index)->setProperty(qPrintable(tourKeyProperty),
                                                   destination.tourKey);
            }
        }
    }
    for (NavigationView *view :
         {static_cast<NavigationView *>(m_rail), static_cast<NavigationView *>(m_bar)}) {
        const QSignalBlocker blocker(view);
        view->setCurrentIndex(selected);
    }

    m_rail->setVisible(m_wide);
    m_divider->setVisible(m_wide);
    m_appBar->setVisible(!m_wide);
    m_bar->setVisible(!m_wide);
    m_appBar->setTitle(pageTitle(m_selectedLabel));
    showPageFor(m_selectedLabel);
    // Emitted on every refresh, even when the label did not change.
    emit selectedLabelChanged(m_selectedLabel);
}

void MainShell::onNavigationChanged(int index)
{
    // Indexes outside the current list are ignored, including the -1 a cleared view may report.
    if (index < 0 || index >= m_destinations.size())
        return;
    m_selectedLabel = m_destinations.at(index).label;
    refresh();
}

void MainShell::selectDestination(int index)
{
    // The index is resolved against the list for the current width; refresh then keeps the choice
    // by label.
    const QList<ShellDestination> destinations = shellDestinations(m_access, width());
    if (index < 0 || index >= destinations.size())
        return;
    m_selectedLabel = destinations.at(index).label;
    refresh();
}

void MainShell::selectTourScreen(int screen)
{
    // A wide window puts "Financeiro", "Histórico" and "Relatórios" before "Mais", so a screen
    // is found by the tour key of its destination; only a user who lacks that destination gets
    // the position, the next one in the list.
    static const QStringList screenKeys
        = {QStringLiteral("home.tab"), QStringLiteral("products.tab"), QStringLiteral("stock.tab"),
           QStringLiteral("sales.tab"), QStringLiteral("settingsHub.tab")};
    const QList<ShellDestination> destinations = shellDestinations(m_access, width());
    // Screen 2 looks for stock.tab. An out-of-range screen such as 7 goes straight to
    // selectDestination, which ignores it when it is beyond the list.
    if (screen >= 0 && screen < screenKeys.size()) {
        for (int i = 0; i < destinations.size(); ++i) {
            if (destinations.at(i).tourKey == screenKeys.at(screen))
                return selectDestination(i);
        }
    }
    selectDestination(screen);
}

void MainShell::showPageFor(const QString &label)
{
    // The page is rebuilt only when the label or the layout changed, since wide and narrow layouts
    // wrap content differently.
    if (m_page && m_pageLabel == label && m_pageWide == m_wide)
        return;
    // Wide pages bring their own app bar; narrow ones sit under the shell's.
    QWidget *content = nullptr;
    // Mais always gets the hub; the other three need a session, and without one they get a
    // placeholder, like any other label.
    if (label == moreLabel)
        content = new SettingsHubPage(m_access);
    else if (label == productsLabel && m_access.session)
        content = new ProductsPage(*m_access.session);
    else if (label == stockLabel && m_access.session)
        content = new StockPage(*m_access.session, StockPage::Entries, true);
    else if (label == financialLabel && m_access.session)
        content
            = new FinancialPage(*m_access.session, FinancialPage::Movements, std::nullopt, true);
    QWidget *page = nullptr;
    if (!content)
        page = new PlaceholderPage(pageTitle(label), m_wide);
    else
        page = m_wide ? static_cast<QWidget *>(new TitledPage(pageTitle(label), content)) : content;
    // The new page is added and shown before the old one is removed, so the stack is never left
    // empty; deleteLater defers the old page's deletion to the event loop.
    m_pageHost->addWidget(page);
    m_pageHost->setCurrentWidget(page);
    if (m_page) {
        m_pageHost->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = page;
    m_pageLabel = label;
    m_pageWide = m_wide;
}

void MainShell::openProfile()
{
    // Without a navigator the profile page is not opened.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new PlaceholderPage(QStringLiteral("Meu Perfil")));
}

void MainShell::openNotifications()
{
    // The sheet reloads the notices after a dismissal and passes the new count on.
    NotificationsSheet::showModal(this, m_notifications,
                                  [shell = QPointer<MainShell>(this)](int pending) {
                                      if (shell)
                                          shell->setPendingCount(pending);
                                  });
}

QCoro::Task<void> MainShell::reloadCount()
{
    QPointer<MainShell> self(this);
    // The shared_ptr copy keeps the repository alive across the await; the QPointer check skips
    // the update if the shell was destroyed meanwhile.
    const std::shared_ptr<NotificationsRepository> repository = m_notifications;
    try {
        const NotificationsData notices = co_await repository->load();
        if (self)
            setPendingCount(notices.pendingCount());
    } catch (...) {
        // The count is a hint: a failure keeps the last one and shows nothing.
    }
}
