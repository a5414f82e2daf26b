/*
 * Lists financial categories of both directions, read in full once through `listAllCategories` and
 * narrowed on screen by the status dropdown. `load` fills `m_categories` through `PageLoad` and
 * `showRows` rebuilds the list from it. A click opens the category form on the `Navigator`, and
 * the row's toggle action flips the status through `PageWrite`, which was given `load`. A form
 * that returns saved triggers a fresh read, as do F5 and the error view's retry.
 */
#include "features/financial/categories_page.h"

#include "features/financial/category_form_page.h"
#include "features/financial/closing_rows.h"
#include "features/financial/data/financial_repository.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_cycle.h"

#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int statusWidth = 120;

QCoro::Task<void> writeStatus(std::shared_ptr<FinancialRepository> repository, QString categoryId,
                              QString status)
{
    co_await repository->setCategoryStatus(std::move(categoryId), std::move(status));
}

} // namespace

CategoriesPage::CategoriesPage(SessionProvider &session, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_repository(std::make_shared<FinancialRepository>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Categorias financeiras"), this);
    m_status = new DropdownField(QStringLiteral("Status"), bar);
    m_status->addItem(QStringLiteral("Ativos"), QStringLiteral("active"));
    m_status->addItem(QStringLiteral("Inativos"), QStringLiteral("inactive"));
    m_status->addItem(QStringLiteral("Todos"));
    m_status->setCurrentIndex(0);
    m_status->setFixedWidth(statusWidth);
    // The filter only narrows what was read.
    connect(m_status, &DropdownField::activated, this, [this] { showRows(); });
    bar->addActionWidget(m_status);
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_list = new ItemList(body);
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->setEmptyState(QStringLiteral("category"), QStringLiteral("Nenhuma categoria."));
    m_list->setLoading(true);
    m_errorView = new LoadErrorView(
        QString(), [this] { load(); }, body);
    m_body->addWidget(m_list);
    m_body->addWidget(m_errorView);
    layout->addWidget(body, 1);

    m_loads = new PageLoad(this, m_errorView);
    // A status write is tied to `load`, so the list is read again after it.
    m_writes = new PageWrite(this, [this] { return load(); });
    connect(m_list, &ItemList::activated, this,
            [this](const QVariant &id) { openForm(id.toString()); });
    connect(m_list, &ItemList::actionTriggered, this,
            [this](const QVariant &id, const QString &key) {
                // Other row actions are ignored.
                if (key == QLatin1String(closing_rows::toggleKey))
                    toggleStatus(id.toString());
            });

    // Checked once, at construction. Without the permission `m_newButton` stays null and
    // `placeNewButton` does nothing.
    if (mayEdit()) {
        m_newButton = new MaterialButton(MaterialButton::Variant::Filled,
                                         QStringLiteral("Nova categoria"), this);
        m_newButton->setIconName(QStringLiteral("add"));
        connect(m_newButton, &MaterialButton::clicked, this, [this] { openForm(std::nullopt); });
    }

    // Pulling the list down is a touch gesture; the keyboard reads again with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // F5 works while focus is anywhere inside the page.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    // Reads right away at construction, not on first show.
    load();
}

CategoriesPage::~CategoriesPage() = default;

bool CategoriesPage::mayEdit() const
{
    return m_session.hasPermission(QStringLiteral("register_financial_movement"));
}

std::optional<QString> CategoriesPage::statusFilter() const
{
    const QVariant status = m_status->currentData();
    // An item without data gives an invalid variant, which maps to none.
    return status.isValid() ? std::optional(status.toString()) : std::nullopt;
}

void CategoriesPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The floating button is placed again on every resize.
    placeNewButton();
}

void CategoriesPage::placeNewButton()
{
    if (!m_newButton)
        return;
    placeFloatingButton(m_newButton);
}

QCoro::Task<void> CategoriesPage::load()
{
    QPointer<CategoriesPage> self(this);
    // The local copy keeps the repository alive across the await.
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    m_loading = true;
    m_list->setLoading(true);
    m_body->setCurrentWidget(m_list);
    QList<FinancialCategory> categories;
    auto task = repository->listAllCategories();
    const PageLoad::Outcome outcome
        = co_await m_loads->run(std::move(task), repository, categories);
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    m_loading = false;
    m_list->setLoading(false);
    // On failure, the previously read categories stay in `m_categories` behind the error view.
    if (outcome == PageLoad::Outcome::Failed) {
        m_body->setCurrentWidget(m_errorView);
    } else {
        m_categories = std::move(categories);
        showRows();
    }
    emit loaded();
}

void CategoriesPage::showRows()
{
    std::vector<ListItem> rows;
    // Whether rows are editable is decided on each rebuild, from the current permission.
    const bool editable = mayEdit();
    for (const FinancialCategory &category :
         closing_rows::visibleCategories(m_categories, statusFilter()))
        rows.push_back(closing_rows::categoryRow(category, editable));
    m_list->setItems(std::move(rows));
}

QCoro::Task<void> CategoriesPage::toggleStatus(QString categoryId)
{
    const auto found = std::find_if(
        m_categories.cbegin(), m_categories.cend(),
        [&categoryId](const FinancialCategory &category) { return category.id == categoryId; });
    // Unknown ids, system categories and missing permission leave everything unchanged.
    if (found == m_categories.cend() || found->isSystem || !mayEdit())
        co_return;
    // An active category becomes "inactive". Any category not active becomes "active".
    const QString status
        = found->isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    auto work = writeStatus(repository, categoryId, status);
    co_await m_writes->run(std::move(work), repository);
}

QCoro::Task<void> CategoriesPage::openForm(std::optional<QString> categoryId)
{
    QPointer<CategoriesPage> self(this);
    if (!mayEdit())
        co_return;
    std::optional<FinancialCategory> category;
    if (categoryId) {
        const auto found = std::find_if(
            m_categories.cbegin(), m_categories.cend(),
            [&categoryId](const FinancialCategory &row) { return row.id == *categoryId; });
        // The system's own categories are never edited.
        if (found == m_categories.cend() || found->isSystem)
            co_return;
        category = *found;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The form owns the copied category. A `true` result means it saved, and the page reads again.
    const QVariant saved = co_await navigator->push(new CategoryFormPage(std::move(category)));
    if (self && saved.toBool())
        co_await load();
}
