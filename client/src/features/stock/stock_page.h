#pragma once

#include "features/stock/data/stock_records.h"
#include "shared/navigation/page.h"

#include <QList>

#include <array>
#include <functional>
#include <memory>

class ItemList;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PageWrite;
class QStackedLayout;
class SessionProvider;
class StockRepository;
class TabBar;
class ThumbnailSource;

// The latest stock operations in three tabs (entries, exits, adjustments), each read once when
// first shown and kept while the person switches tabs. Rows reverse entries and exits with a
// reason; the floating buttons open the forms that register new ones.
class StockPage : public Page
{
    Q_OBJECT

public:
    enum Tab { Entries = 0, Exits = 1, Adjustments = 2 };

    // Makes the form a tab's floating button opens, a page that finishes with true once it
    // saved; null opens nothing. By default, the program's form of the tab.
    using FormFactory = std::function<Page *(Tab tab)>;

    // Inside the shell the tabs sit at the top of the page; on its own the page has an app bar
    // (with the back arrow) that carries them.
    explicit StockPage(SessionProvider &session, int initialTab = 0, bool inShell = true,
                       QWidget *parent = nullptr);
    ~StockPage() override;

    TabBar *tabBar() const { return m_tabBar; }
    ItemList *list(Tab tab) const { return m_tabs.at(tab).list; }
    LoadErrorView *errorView(Tab tab) const { return m_tabs.at(tab).errorView; }
    // Null without the tab's permission.
    MaterialButton *newButton(Tab tab) const { return m_tabs.at(tab).newButton; }
    bool isLoading(Tab tab) const { return m_tabs.at(tab).loading; }
    const QList<StockEntry> &entries() const { return m_entries; }
    const QList<StockMovement> &exits() const { return m_exits; }
    const QList<StockMovement> &adjustments() const { return m_adjustments; }

    void setFormFactory(FormFactory factory) { m_formFactory = std::move(factory); }

    // Reads the tab's rows again.
    QCoro::Task<void> load(Tab tab);
    // Asks for the reason, reverses and reads the tab again; a refusal shows in a snack bar.
    QCoro::Task<void> cancelEntry(QString entryId);
    QCoro::Task<void> reverseExit(QString movementId);
    QCoro::Task<void> openForm(Tab tab);

signals:
    // A tab's load ended, well or not.
    void loaded(int tab);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct TabView
    {
        QStackedLayout *body = nullptr;
        ItemList *list = nullptr;
        LoadErrorView *errorView = nullptr;
        PageLoad *loads = nullptr;
        MaterialButton *newButton = nullptr;
        bool started = false;
        bool loading = true;
    };

    // The entry form; the exit and adjustment forms are not part of the program yet.
    Page *defaultForm(Tab tab) const;
    QWidget *buildTab(Tab tab);
    void showTab(int index);
    void showRows(Tab tab);
    void placeNewButtons();

    SessionProvider &m_session;
    std::shared_ptr<StockRepository> m_repository;
    FormFactory m_formFactory;
    QList<StockEntry> m_entries;
    QList<StockMovement> m_exits;
    QList<StockMovement> m_adjustments;
    std::array<TabView, 3> m_tabs;
    TabBar *m_tabBar = nullptr;
    QStackedLayout *m_pages = nullptr;
    PageWrite *m_writes = nullptr;
    ThumbnailSource *m_thumbnails = nullptr;
};
