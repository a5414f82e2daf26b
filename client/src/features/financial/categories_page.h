#pragma once

#include "features/financial/data/financial_records.h"
#include "shared/navigation/page.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class DropdownField;
class FinancialRepository;
class ItemList;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PageWrite;
class QStackedLayout;
class SessionProvider;

// "Categorias financeiras": the categories of both directions, filtered by status in the app
// bar. Those who register movements create, rename and switch them on and off; the system's own
// categories are only listed.
class CategoriesPage : public Page
{
    Q_OBJECT

public:
    explicit CategoriesPage(SessionProvider &session, QWidget *parent = nullptr);
    ~CategoriesPage() override;

    ItemList *list() const { return m_list; }
    LoadErrorView *errorView() const { return m_errorView; }
    DropdownField *statusField() const { return m_status; }
    // Null without the permission to register movements.
    MaterialButton *newButton() const { return m_newButton; }
    const QList<FinancialCategory> &categories() const { return m_categories; }
    // "active", "inactive", or none for "Todos".
    std::optional<QString> statusFilter() const;
    bool isLoading() const { return m_loading; }

    QCoro::Task<void> load();
    QCoro::Task<void> toggleStatus(QString categoryId);
    // The form, new (none) or of one category.
    QCoro::Task<void> openForm(std::optional<QString> categoryId);

signals:
    // A load ended, well or not.
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool mayEdit() const;
    void showRows();
    void placeNewButton();

    SessionProvider &m_session;
    std::shared_ptr<FinancialRepository> m_repository;
    QList<FinancialCategory> m_categories;
    bool m_loading = true;

    DropdownField *m_status = nullptr;
    QStackedLayout *m_body = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    MaterialButton *m_newButton = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
};
