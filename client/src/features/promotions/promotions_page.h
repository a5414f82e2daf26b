#pragma once

#include "shared/navigation/page.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct Promotion;
class AppBar;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PageWrite;
class PromotionsRepository;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SessionProvider;
class SlidingSearchBar;

// The promotions of the organization: a searchable list where each row tells the discount,
// the products and whether the promotion runs now, with a switch that turns it on or off.
// Members with "change_sale_price" create, edit and delete them; the others only look.
class PromotionsPage : public Page
{
    Q_OBJECT

public:
    enum class State { Loading, Failed, Empty, Rows };

    explicit PromotionsPage(SessionProvider &sessions, QWidget *parent = nullptr);
    ~PromotionsPage() override;

    State state() const { return m_state; }
    AppBar *appBar() const { return m_appBar; }
    SlidingSearchBar *searchBar() const { return m_search; }
    // Shown only with "change_sale_price".
    MaterialButton *newButton() const { return m_newButton; }
    LoadErrorView *errorView() const { return m_errorView; }
    // The rows on show, in list order; each carries its promotion's id as "promotionId".
    QList<QWidget *> rows() const { return m_rows; }
    QWidget *rowOf(const QString &promotionId) const;

    // Lists the promotions whose name holds `search` (all when empty).
    QCoro::Task<void> load(QString search = {});
    // The dialog for a new promotion (none) or for `promotion`, then the save and a reload.
    QCoro::Task<void> edit(std::optional<Promotion> promotion);
    QCoro::Task<void> setActive(QString promotionId, bool active);
    QCoro::Task<void> confirmAndDelete(Promotion promotion);

signals:
    // After each load, whatever its outcome.
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The first showing loads the list, unless a load was already asked for.
    void showEvent(QShowEvent *event) override;

private:
    bool canEdit() const;
    void showRows();
    QWidget *buildRow(const Promotion &promotion, const QDateTime &now, bool editable);
    void setState(State state);
    QCoro::Task<void> openMenu(QString promotionId, QWidget *anchor);
    void placeNewButton();
    const Promotion *promotionOf(const QString &id) const;

    SessionProvider &m_sessions;
    std::shared_ptr<PromotionsRepository> m_repository;
    QList<Promotion> m_promotions;
    QString m_searchText;
    State m_state = State::Loading;
    bool m_loadStarted = false;

    AppBar *m_appBar = nullptr;
    SlidingSearchBar *m_search = nullptr;
    QStackedWidget *m_stack = nullptr;
    LoadErrorView *m_errorView = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_rows;
    MaterialButton *m_newButton = nullptr;
};
