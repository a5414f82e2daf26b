#pragma once

#include "shared/models/service.h"
#include "shared/navigation/page.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppBar;
class ChipRow;
class ItemList;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PageWrite;
class PhotoPicker;
class QLabel;
class QModelIndex;
class QStackedWidget;
class ServicesRepository;
class SessionProvider;
class SlidingSearchBar;
class ThumbnailSource;

// The services the shop sells: a searchable list filtered by status, where a row opens the form
// and its menu (its "more" button, a right click or the menu key) switches the service on or
// off or deletes it. The whole page needs register_sales.
class ServicesPage : public Page
{
    Q_OBJECT

public:
    enum class State { Denied, Loading, Failed, Rows };

    explicit ServicesPage(SessionProvider &sessions, QWidget *parent = nullptr);
    // The repository and photo picker are the program's unless given.
    ServicesPage(SessionProvider &sessions, std::shared_ptr<ServicesRepository> repository,
                 PhotoPicker *picker, QWidget *parent = nullptr);
    ~ServicesPage() override;

    State state() const { return m_state; }
    AppBar *appBar() const { return m_appBar; }
    SlidingSearchBar *searchBar() const { return m_search; }
    // "Todos", "Ativos", "Inativos".
    ChipRow *statusChips() const { return m_chips; }
    ItemList *list() const { return m_list; }
    LoadErrorView *errorView() const { return m_errorView; }
    QLabel *deniedLabel() const { return m_denied; }
    MaterialButton *newButton() const { return m_newButton; }
    const QList<Service> &services() const { return m_services; }

    // Lists with the current search and status filter; without register_sales, only says so.
    QCoro::Task<void> load();
    // The form, empty for none; the list reloads when the form saved.
    QCoro::Task<void> openForm(std::optional<Service> service);
    // The row menu of a service, attached to `anchor` (window coordinates).
    QCoro::Task<void> openMenu(QString serviceId, QRect anchor);
    QCoro::Task<void> toggleStatus(QString serviceId);
    QCoro::Task<void> confirmAndDelete(QString serviceId);

    // The status the chip selects: "" for every status.
    QString statusFilter() const;

signals:
    // After each load, whatever its outcome.
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(State state);
    void showRows();
    void placeNewButton();
    void openMenuAt(const QPoint &viewportPos);
    void openMenuOfRow(const QModelIndex &index);
    std::optional<Service> serviceOf(const QString &id) const;
    bool allowed() const;

    SessionProvider &m_sessions;
    std::shared_ptr<ServicesRepository> m_repository;
    PhotoPicker &m_picker;
    QList<Service> m_services;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
    State m_state = State::Loading;

    AppBar *m_appBar = nullptr;
    SlidingSearchBar *m_search = nullptr;
    ChipRow *m_chips = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_denied = nullptr;
    LoadErrorView *m_errorView = nullptr;
    ItemList *m_list = nullptr;
    ThumbnailSource *m_thumbnails = nullptr;
    MaterialButton *m_newButton = nullptr;
};

// The texts of a service's row under its name: the document, the price, the unit profit and,
// when switched off, "Inativo", joined by " • ".
QString serviceRowSubtitle(const Service &service);
