#pragma once

#include "shared/models/catalog_registers.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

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
class SuppliersRepository;
class ThumbnailSource;

// "Fornecedores": the organization's suppliers, searched by name, trade name or document and
// filtered by status, with the dialog that creates and edits them, their activation and their
// deletion (the name typed to confirm). Only members who manage suppliers see any of it.
class SuppliersPage : public Page
{
    Q_OBJECT

public:
    // Without a repository or picker, the program's own.
    explicit SuppliersPage(SessionProvider &session,
                           std::shared_ptr<SuppliersRepository> repository = {},
                           PhotoPicker *picker = nullptr, QWidget *parent = nullptr);

    // Reads the list again with the search and the status filter; never throws.
    QCoro::Task<void> load();

    bool isLoading() const { return m_loading; }
    const QList<Supplier> &suppliers() const { return m_suppliers; }
    // Null without the permission, as is everything below.
    ItemList *list() const { return m_list; }
    SlidingSearchBar *searchBar() const { return m_search; }
    DropdownField *statusFilter() const { return m_status; }
    MaterialButton *newButton() const { return m_new; }
    LoadErrorView *loadError() const { return m_error; }

    // The actions, as the button, the rows and their buttons run them; failures end in a snack
    // bar. save() creates a supplier when given none.
    QCoro::Task<void> save(std::optional<Supplier> supplier);
    QCoro::Task<void> toggleStatus(Supplier supplier);
    QCoro::Task<void> remove(Supplier supplier);

    // What a row says under the name: document, trade name, phone and "Inativo", those present.
    static QString rowSubtitle(const Supplier &supplier);

signals:
    void loaded();
    // An action finished (successfully or not) and the screen shows its outcome.
    void actionFinished();

private:
    void onSearchChanged(const QString &text);
    void onStatusChanged();
    void onRowAction(const QVariant &id, const QString &key);
    std::optional<Supplier> supplierOf(const QVariant &id) const;
    void showSuppliers();

    SessionProvider &m_session;
    std::shared_ptr<SuppliersRepository> m_repository;
    PhotoPicker *m_picker;
    ThumbnailSource *m_thumbnails = nullptr;
    SlidingSearchBar *m_search = nullptr;
    DropdownField *m_status = nullptr;
    MaterialButton *m_new = nullptr;
    QStackedWidget *m_stack = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_error = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
    QList<Supplier> m_suppliers;
    QString m_searchText;
    QString m_statusFilter = QStringLiteral("active");
    bool m_loading = false;
};
