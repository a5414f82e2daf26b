#pragma once

#include "features/employees/data/employee_records.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class ChipRow;
class EmployeesRepository;
class ItemList;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PhotoPicker;
class QStackedWidget;
class SessionProvider;
class SlidingSearchBar;
class ThumbnailSource;

// The employees ("Colaboradores"), filtered by status on the backend. As a page of its own it
// has an app bar with a search and the "Novo" button; as the financial page's tab it only lists
// them. A row opens the employee's form. Only members who see salaries see any of it.
class EmployeesPage : public Page
{
    Q_OBJECT

public:
    enum class Mode { Page, Tab };
    enum class State { Denied, Loading, Failed, Rows };

    // The repository and photo picker are the program's unless given.
    explicit EmployeesPage(SessionProvider &session, Mode mode = Mode::Page,
                           std::shared_ptr<EmployeesRepository> repository = {},
                           PhotoPicker *picker = nullptr, QWidget *parent = nullptr);
    ~EmployeesPage() override;

    // Never throws.
    QCoro::Task<void> load();

    State state() const { return m_state; }
    const QList<Employee> &employees() const { return m_employees; }
    ItemList *list() const { return m_list; }
    ChipRow *statusChips() const { return m_chips; }
    // Null in the tab.
    SlidingSearchBar *searchBar() const { return m_search; }
    MaterialButton *newButton() const { return m_newButton; }
    LoadErrorView *loadError() const { return m_errorView; }

    // "Matrícula {n}", the document and "Inativo", those that apply.
    static QString rowSubtitle(const Employee &employee);

    QCoro::Task<void> openForm(std::optional<Employee> employee);

signals:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool allowed() const;
    std::optional<QString> statusFilter() const;
    void setState(State state);
    void showRows();
    void placeNewButton();

    SessionProvider &m_session;
    Mode m_mode;
    std::shared_ptr<EmployeesRepository> m_repository;
    PhotoPicker &m_picker;
    ThumbnailSource *m_thumbnails = nullptr;
    SlidingSearchBar *m_search = nullptr;
    ChipRow *m_chips = nullptr;
    QStackedWidget *m_stack = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    MaterialButton *m_newButton = nullptr;
    PageLoad *m_loads = nullptr;
    QList<Employee> m_employees;
    State m_state = State::Loading;
};
