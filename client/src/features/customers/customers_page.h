#pragma once

#include "shared/models/customer.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QList>
#include <QRect>

#include <memory>
#include <optional>

class CustomersRepository;
class DropdownField;
class ItemList;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PageWrite;
class PhotoPicker;
class QStackedWidget;
class SessionProvider;
class SlidingSearchBar;
class ThumbnailSource;

// "Clientes": every customer of the organization, read at once and then searched and filtered
// by status on the device. Members who register sales add, edit, switch and delete them; a row
// opens the customer's profile.
class CustomersPage : public Page
{
    Q_OBJECT

public:
    enum class State { Loading, Failed, Rows };

    // The repository and photo picker are the program's unless given.
    explicit CustomersPage(SessionProvider &session,
                           std::shared_ptr<CustomersRepository> repository = {},
                           PhotoPicker *picker = nullptr, QWidget *parent = nullptr);
    ~CustomersPage() override;

    // Never throws.
    QCoro::Task<void> load();

    State state() const { return m_state; }
    const QList<Customer> &customers() const { return m_customers; }
    // The rows shown now.
    QList<Customer> visible() const;
    ItemList *list() const { return m_list; }
    SlidingSearchBar *searchBar() const { return m_search; }
    DropdownField *statusFilter() const { return m_status; }
    // Null without the permission.
    MaterialButton *newButton() const { return m_newButton; }
    LoadErrorView *loadError() const { return m_errorView; }

    // A customer is shown when the status filter is empty or its own, and, for a search that
    // is not blank, its name, document or phone contains it, capitals aside. The order stays.
    static QList<Customer> visibleCustomers(const QList<Customer> &customers, const QString &search,
                                            const QString &status);
    // The document and the phone, those present, or "Sem contato".
    static QString rowSubtitle(const Customer &customer);

    // The actions, as the button, the rows and their buttons run them.
    QCoro::Task<void> openForm(std::optional<Customer> customer);
    QCoro::Task<void> openProfile(Customer customer);
    QCoro::Task<void> toggleStatus(Customer customer);
    QCoro::Task<void> remove(Customer customer);

signals:
    void loaded();
    // An action finished (successfully or not) and the screen shows its outcome.
    void actionFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool canWrite() const;
    void setState(State state);
    void showRows();
    void placeNewButton();
    std::optional<Customer> customerOf(const QVariant &id) const;
    QCoro::Task<void> openMenu(QString customerId, QRect anchor);

    SessionProvider &m_session;
    std::shared_ptr<CustomersRepository> m_repository;
    PhotoPicker &m_picker;
    ThumbnailSource *m_thumbnails = nullptr;
    SlidingSearchBar *m_search = nullptr;
    DropdownField *m_status = nullptr;
    QStackedWidget *m_stack = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    MaterialButton *m_newButton = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
    QList<Customer> m_customers;
    State m_state = State::Loading;
};
