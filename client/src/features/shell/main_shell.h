#pragma once

#include "features/shell/shell_access.h"
#include "features/shell/shell_destination.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppBar;
class AvatarButton;
class Badge;
class IconButton;
class NavigationBar;
class NavigationRail;
class NotificationsRepository;
class PlaceholderPage;
class QFrame;
class QStackedLayout;
class TutorialController;

// What a signed-in user with a loaded session sees: the top-level destinations allowed by the
// permissions and the window's width (a rail from 800 logical pixels on, a bottom bar and an
// app bar below that), the bell with the count of pending notices and the avatar that opens
// the profile. It keeps the selected destination by label and hosts its page.
class MainShell : public QWidget
{
    Q_OBJECT

public:
    // Without a repository the shell uses one over the program's backend client. The tour,
    // when given, is handed the shell's actions on the first show and may start then; the
    // shell only observes it, so either may go first.
    explicit MainShell(ShellAccess access, TutorialController *tour = nullptr,
                       std::shared_ptr<NotificationsRepository> notifications = nullptr,
                       QWidget *parent = nullptr);
    ~MainShell() override;

    QList<ShellDestination> destinations() const { return m_destinations; }
    QString selectedLabel() const { return m_selectedLabel; }
    bool isWide() const { return m_wide; }
    QWidget *currentPage() const { return m_page; }
    NavigationRail *rail() const { return m_rail; }
    NavigationBar *bottomBar() const { return m_bar; }
    AppBar *appBar() const { return m_appBar; }
    // The bell and the avatar of the layout in use.
    IconButton *bell() const;
    AvatarButton *avatar() const;
    QString badgeText() const;
    int pendingCount() const { return m_pendingCount; }
    void setPendingCount(int count);

    // A destination by its position among the current ones (ignored when out of range).
    void selectDestination(int index);
    // The tour's action: its screens are numbered as in the narrow bar (Início, Produtos,
    // Estoque, Vendas, Mais).
    void selectTourScreen(int screen);
    void openProfile();
    // Opens the notices sheet; its dismissals reload the count.
    void openNotifications();
    // Failures keep the count and show nothing.
    QCoro::Task<void> reloadCount();

signals:
    void selectedLabelChanged(const QString &label);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void onNavigationChanged(int index);
    void showPageFor(const QString &label);
    IconButton *makeBell();
    AvatarButton *makeAvatar(int radius);

    ShellAccess m_access;
    QPointer<TutorialController> m_tour;
    // Shared with loads and sheets in flight, which may outlive the shell.
    std::shared_ptr<NotificationsRepository> m_notifications;
    QList<ShellDestination> m_destinations;
    QString m_selectedLabel = QStringLiteral("Início");
    QString m_pageLabel;
    bool m_wide = false;
    bool m_pageWide = false;
    bool m_started = false;
    int m_pendingCount = 0;

    AppBar *m_appBar = nullptr;
    NavigationRail *m_rail = nullptr;
    QFrame *m_divider = nullptr;
    NavigationBar *m_bar = nullptr;
    QStackedLayout *m_pageHost = nullptr;
    QWidget *m_page = nullptr;
    IconButton *m_railBell = nullptr;
    IconButton *m_barBell = nullptr;
    AvatarButton *m_railAvatar = nullptr;
    AvatarButton *m_barAvatar = nullptr;
    QList<Badge *> m_badges;
};
