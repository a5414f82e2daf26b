#pragma once

#include "features/financial/account_rows.h"
#include "features/financial/data/financial_records.h"
#include "features/financial/movement_periods.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class ChipRow;
class FinancialRepository;
class ItemList;
class LoadErrorView;
class MaterialButton;
class PageBar;
class PageLoad;
class PageWrite;
class QLabel;
class QStackedLayout;
class SessionProvider;

// What the payables and receivables tabs share: the accounts of a status and a period of due
// dates, earliest due first, 30 a page, with the total of everything the filter matches. A
// pending or settled row opens a sheet to edit, settle, cancel or undo it; "Nova conta" opens
// the form. PayablesTab and ReceivablesTab give it its kind.
class AccountsTab : public QWidget
{
    Q_OBJECT

public:
    // The status chips, in their order on the row.
    enum StatusChip { AllChip = 0, PendingChip = 1, SettledChip = 2 };

    // What a row's sheet offers, as the sheet hands it back.
    enum class Action { Edit, Settle, Cancel, Undo };

    ~AccountsTab() override;

    account_rows::Kind kind() const { return m_kind; }
    // Only its status and period apply.
    const movement_periods::MovementFilterState &filterState() const { return m_state; }
    int page() const { return m_page; }
    qint64 count() const { return m_count; }
    double total() const { return m_total; }
    const QList<account_rows::AccountLine> &lines() const { return m_lines; }
    bool isLoading() const { return m_loading; }
    bool salariesShown() const { return m_salariesShown; }

    ChipRow *statusChips() const { return m_statusChips; }
    ChipRow *periodChips() const { return m_periodChips; }
    ItemList *list() const { return m_list; }
    LoadErrorView *errorView() const { return m_errorView; }
    PageBar *pageBar() const { return m_pageBar; }
    QLabel *totalLabel() const { return m_totalLabel; }
    // Null without the permission to manage the tab's accounts.
    MaterialButton *newButton() const { return m_newButton; }

    // Salaries are masked and left out of the total while hidden; changing it reads again.
    void setSalariesShown(bool shown);

    // Reads the count, the total and the page of the current filter.
    QCoro::Task<void> load();
    // None is "Todas".
    void setStatus(const std::optional<QString> &status);
    void setPreset(const QString &key);
    // "Período": a range of days from the picker.
    QCoro::Task<void> pickCustomPeriod();
    void goToPage(int page);

    // The row's sheet; the choice runs at once, without confirmation.
    QCoro::Task<void> showActions(QString accountId);
    QCoro::Task<void> runAction(QString accountId, Action action);
    // The form, new (none) or of one account; a saved form reads the tab again.
    QCoro::Task<void> openForm(std::optional<QString> accountId);

signals:
    // A load ended, well or not.
    void loaded();

protected:
    AccountsTab(account_rows::Kind kind, SessionProvider &session, QWidget *parent);

    // The first time the tab is shown it reads its rows; after that it keeps them.
    void showEvent(QShowEvent *event) override;

    // The kind's typed rows, for the forms.
    QList<AccountPayable> m_payables;
    QList<AccountReceivable> m_receivables;

private:
    QWidget *buildFilters();
    QWidget *buildFooter();
    void syncChips();
    void onStatusChip(int index);
    void onPeriodChip(int index);
    void reloadFromStart();
    void showRows();
    bool mayManage() const;
    QString permission() const;

    account_rows::Kind m_kind;
    SessionProvider &m_session;
    std::shared_ptr<FinancialRepository> m_repository;
    bool m_salariesShown = false;

    movement_periods::MovementFilterState m_state;
    QList<movement_periods::Preset> m_presets;
    int m_page = 0;
    qint64 m_count = 0;
    double m_total = 0;
    QList<account_rows::AccountLine> m_lines;
    bool m_loading = true;
    bool m_started = false;
    bool m_syncing = false;

    ChipRow *m_statusChips = nullptr;
    ChipRow *m_periodChips = nullptr;
    QStackedLayout *m_body = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    PageBar *m_pageBar = nullptr;
    QLabel *m_totalLabel = nullptr;
    MaterialButton *m_newButton = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
};
