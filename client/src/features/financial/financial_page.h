#pragma once

#include "shared/navigation/page.h"

#include <QList>
#include <QString>

#include <optional>

class IconButton;
class MovementsTab;
class QStackedLayout;
class SegmentedButton;
class SessionProvider;

// The home of the financial book: the movements, the accounts payable and receivable and, for
// those who may see salaries, the employees, one widget per tab, each kept alive (with its
// filter) while another is shown. A menu leads to customers, categories and closings.
class FinancialPage : public Page
{
    Q_OBJECT

public:
    enum Tab { Movements = 0, Payables = 1, Receivables = 2, Employees = 3 };

    // `initialType` ("in" or "out") starts the movements on one direction. Inside the shell the
    // selector sits at the top of the page; on its own the page has an app bar.
    explicit FinancialPage(SessionProvider &session, int initialTab = Movements,
                           std::optional<QString> initialType = std::nullopt, bool inShell = true,
                           QWidget *parent = nullptr);
    ~FinancialPage() override;

    // Null without the permission to see the financial book.
    SegmentedButton *tabSelector() const { return m_selector; }
    MovementsTab *movementsTab() const { return m_movements; }
    QWidget *tab(Tab tab) const;
    Tab currentTab() const;
    // Null without the permission to see salaries.
    IconButton *salariesButton() const { return m_salaries; }
    IconButton *menuButton() const { return m_menu; }

    // Salary amounts are shown: only for those who may see salaries, while the eye is open.
    bool salariesShown() const;
    void setSalariesShown(bool shown);

    QCoro::Task<void> openMenu();

signals:
    void salariesShownChanged(bool shown);

private:
    void buildBook(int initialTab, std::optional<QString> initialType);
    void showTab(int index);

    SessionProvider &m_session;
    bool m_salariesOn = true;
    QList<Tab> m_tabs;
    SegmentedButton *m_selector = nullptr;
    QStackedLayout *m_pages = nullptr;
    MovementsTab *m_movements = nullptr;
    QList<QWidget *> m_tabWidgets;
    IconButton *m_salaries = nullptr;
    IconButton *m_menu = nullptr;
    bool m_movementsStarted = false;
};
