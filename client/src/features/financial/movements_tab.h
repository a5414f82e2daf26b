#pragma once

#include "features/financial/data/financial_records.h"
#include "features/financial/movement_periods.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class ChipRow;
class DropdownField;
class FinancialRepository;
class IconButton;
class ItemList;
class LoadErrorView;
class MaterialButton;
class Page;
class PageBar;
class PageLoad;
class PageWrite;
class QLabel;
class QStackedLayout;
class SessionProvider;

// The financial page's first tab: the movements of a period, newest first, 30 a page, with the
// money in, out and the balance of everything the filter matches. Chips narrow by type, status,
// category and period; a pending sale is settled from its row, any other row opens its detail.
class MovementsTab : public QWidget
{
    Q_OBJECT

public:
    // Makes the page a row or button opens: the movement form (which finishes with true once it
    // saved) or a movement's detail. By default, the program's pages.
    using FormFactory = std::function<Page *(const QList<FinancialCategory> &categories)>;
    using DetailFactory = std::function<Page *(const FinancialMovement &movement)>;

    // `initialType`, "in" or "out", starts the list on one direction.
    explicit MovementsTab(SessionProvider &session, std::optional<QString> initialType = {},
                          QWidget *parent = nullptr);
    ~MovementsTab() override;

    const movement_periods::MovementFilterState &filterState() const { return m_state; }
    int page() const { return m_page; }
    qint64 total() const { return m_total; }
    const QList<FinancialMovement> &movements() const { return m_movements; }
    const QList<FinancialCategory> &categories() const { return m_categories; }
    const MovementTotals &totals() const { return m_totals; }
    bool isLoading() const { return m_loading; }

    ItemList *list() const { return m_list; }
    LoadErrorView *errorView() const { return m_errorView; }
    ChipRow *filterChips() const { return m_filterChips; }
    ChipRow *periodChips() const { return m_periodChips; }
    DropdownField *categoryField() const { return m_category; }
    IconButton *refreshButton() const { return m_refresh; }
    PageBar *pageBar() const { return m_pageBar; }
    // Null without the permission to register movements.
    MaterialButton *newButton() const { return m_newButton; }
    QLabel *totalsLabel() const { return m_totalsLabel; }

    void setFormFactory(FormFactory factory) { m_formFactory = std::move(factory); }
    void setDetailFactory(DetailFactory factory) { m_detailFactory = std::move(factory); }

    // Reads the page of the current filter again, with its count, totals and the categories.
    QCoro::Task<void> load();
    QCoro::Task<void> openForm();
    // The row's action: settle a pending sale, or open the detail.
    QCoro::Task<void> openMovement(QString movementId);
    // Asks how the customer paid and settles the sale with it.
    QCoro::Task<void> markSalePaid(QString movementId);
    // "Período": a range of days from the picker.
    QCoro::Task<void> pickCustomPeriod();

    // Every change of the filter goes back to the first page and reads again.
    void applyFilter(const std::function<void(movement_periods::MovementFilterState &)> &change);
    void goToPage(int page);

signals:
    // A load ended, well or not.
    void loaded();

private:
    QWidget *buildFilters();
    void showRows();
    void syncChips();
    void onFilterChip(int index, bool checked);
    void onPeriodChip(int index);
    bool mayRegister() const;

    SessionProvider &m_session;
    std::shared_ptr<FinancialRepository> m_repository;
    FormFactory m_formFactory;
    DetailFactory m_detailFactory;

    movement_periods::MovementFilterState m_state;
    QList<movement_periods::Preset> m_presets;
    int m_page = 0;
    qint64 m_total = 0;
    QList<FinancialMovement> m_movements;
    QList<FinancialCategory> m_categories;
    MovementTotals m_totals;
    bool m_loading = true;
    bool m_syncing = false;

    ChipRow *m_filterChips = nullptr;
    ChipRow *m_periodChips = nullptr;
    DropdownField *m_category = nullptr;
    IconButton *m_refresh = nullptr;
    QLabel *m_totalsLabel = nullptr;
    MaterialButton *m_newButton = nullptr;
    QStackedLayout *m_body = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    PageBar *m_pageBar = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
};
