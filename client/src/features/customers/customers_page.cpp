/*
 * Shows the customers list: an app bar with a sliding search and a status filter, and a stack that
 * switches between a spinner, a load error view and the item list. load fetches all customers
 * through PageLoad into m_customers, and showRows then filters that copy locally by search text
 * and status and rebuilds the items. Row actions either toggle a customer's status or open a menu
 * to edit or delete; status changes and deletes run through PageWrite. Form and profile pages are
 * pushed on the navigator, and a true result reloads the list.
 */
#include "features/customers/customers_page.h"

#include "features/customers/customer_form_page.h"
#include "features/customers/customer_profile_page.h"
#include "features/customers/data/customers_repository.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/utils/asset_names.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Gates both the new-customer button and the row actions.
const QString permission = QStringLiteral("register_sales");
// Action keys that tell the status toggle apart from the options menu in actionTriggered.
const QString statusKey = QStringLiteral("status");
const QString moreKey = QStringLiteral("more");

} // namespace

// Uses the given picker, or else DefaultPhotoPicker::shared(). m_picker is then passed by address
// to the form and profile pages.
CustomersPage::CustomersPage(SessionProvider &session,
                             std::shared_ptr<CustomersRepository> repository, PhotoPicker *picker,
                             QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_repository(repository ? std::move(repository) : std::make_shared<CustomersRepository>())
    , m_picker(picker ? *picker : DefaultPhotoPicker::shared())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *appBar = new AppBar(QStringLiteral("Clientes"), this);
    m_search = new SlidingSearchBar(QStringLiteral("Buscar cliente..."));
    appBar->addActionWidget(m_search);
    m_status = new DropdownField(QStringLiteral("Status"));
    m_status->addItem(QStringLiteral("Ativos"), QStringLiteral("active"));
    m_status->addItem(QStringLiteral("Inativos"), QStringLiteral("inactive"));
    m_status->addItem(QStringLiteral("Todos"), QString());
    m_status->setCurrentIndex(0);
    m_status->field()->setDense(true);
    m_status->setFixedWidth(140);
    appBar->addActionWidget(m_status);
    layout->addWidget(appBar);

    // The pages are added in the order loading, error, list, which has to match State, because
    // setState uses the enum value as the stack index.
    m_stack = new QStackedWidget;
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new CircularProgress;
    progress->setDiameter(40);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);
    // The error view's retry action calls load.
    m_errorView = new LoadErrorView(QString(), [this] { load(); });
    m_stack->addWidget(m_errorView);
    m_list = new ItemList;
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->setSearchBuddy(m_search->field()->lineEdit());
    m_list->setEmptyState(QString(), QStringLiteral("Nenhum cliente cadastrado."));
    m_list->delegate()->setSubtitleLines(1);
    m_thumbnails = new PhotoThumbnailSource(this);
    m_list->setThumbnailSource(m_thumbnails);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);
    // Loads report failures through m_errorView. Writes are given load, and their finished signal
    // goes to actionFinished.
    m_loads = new PageLoad(this, m_errorView);
    m_writes = new PageWrite(this, [this] { return load(); });
    connect(m_writes, &PageWrite::finished, this, &CustomersPage::actionFinished);

    // The button exists only with the permission. It is a child of the page and not of the layout,
    // and placeNewButton positions it.
    if (canWrite()) {
        m_newButton = new MaterialButton(MaterialButton::Variant::Filled,
                                         QStringLiteral("Novo cliente"), this);
        m_newButton->setIconName(QStringLiteral("add"));
        connect(m_newButton, &MaterialButton::clicked, this, [this] { openForm(std::nullopt); });
    }

    // The search and the filter act on the loaded list.
    connect(m_search, &SlidingSearchBar::textChanged, this, [this] { showRows(); });
    // The status dropdown also filters the loaded list without a new request.
    connect(m_status, &DropdownField::currentChanged, this, [this] { showRows(); });
    // Activated ids are looked up in m_customers; an id that is not found opens nothing.
    connect(m_list, &ItemList::activated, this, [this](const QVariant &id) {
        if (const std::optional<Customer> customer = customerOf(id))
            openProfile(*customer);
    });
    connect(
        m_list, &ItemList::actionTriggered, this, [this](const QVariant &id, const QString &key) {
            const std::optional<Customer> customer = customerOf(id);
            if (!customer)
                return;
            if (key == statusKey) {
                toggleStatus(*customer);
                return;
            }
            // The menu anchor is a strip 200 pixels wide ending at the row's right edge and as
            // tall as the row, mapped from viewport to window coordinates.
            QListView *view = m_list->view();
            const QRect row = view->visualRect(m_list->model()->index(m_list->model()->rowOf(id)));
            const QRect anchor(view->viewport()->mapTo(window(), row.topRight() - QPoint(200, 0)),
                               QSize(200, row.height()));
            openMenu(customer->id, anchor);
        });
    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });

    // Shows the spinner until the queued first load settles.
    setState(State::Loading);
    // Once whoever made the page has connected to loaded().
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

CustomersPage::~CustomersPage() = default;

bool CustomersPage::canWrite() const
{
    return m_session.hasPermission(permission);
}

QList<Customer> CustomersPage::visibleCustomers(const QList<Customer> &customers,
                                                const QString &search, const QString &status)
{
    // Search is a case-insensitive substring match on name, document or phone after trimming, so "
    // ana " matches "Mariana". The status must match exactly, and an empty status keeps every
    // customer.
    const QString term = search.trimmed().toLower();
    QList<Customer> shown;
    for (const Customer &customer : customers) {
        if (!status.isEmpty() && customer.status != status)
            continue;
        if (!term.isEmpty()) {
            const bool found = customer.name.toLower().contains(term)
                               || customer.document.value_or(QString()).toLower().contains(term)
                               || customer.phone.value_or(QString()).toLower().contains(term);
            if (!found)
                continue;
        }
        shown.append(customer);
    }
    return shown;
}

QString CustomersPage::rowSubtitle(const Customer &customer)
{
    // Joins the non-empty document and phone with " • ": phone alone gives just the phone. If
    // neither is present, or the text is only whitespace, the result is "Sem contato".
    QStringList parts;
    for (const std::optional<QString> &part : {customer.document, customer.phone}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    const QString text = parts.join(QStringLiteral(" • "));
    return text.trimmed().isEmpty() ? QStringLiteral("Sem contato") : text;
}

QList<Customer> CustomersPage::visible() const
{
    return visibleCustomers(m_customers, m_search->text(), m_status->currentData().toString());
}

void CustomersPage::setState(State state)
{
    m_state = state;
    // The State value is the stack index; see the order in which the pages were added.
    m_stack->setCurrentIndex(static_cast<int>(state));
    placeNewButton();
}

// The floating button is placed again on each resize, since it is not managed by a layout.
void CustomersPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeNewButton();
}

void CustomersPage::placeNewButton()
{
    if (!m_newButton)
        return;
    placeFloatingButton(m_newButton);
}

QCoro::Task<void> CustomersPage::load()
{
    QPointer<CustomersPage> self(this);
    const std::shared_ptr<CustomersRepository> repository = m_repository;
    // The spinner appears only when nothing is loaded, so a reload with rows on screen keeps the
    // rows visible.
    if (m_customers.isEmpty())
        setState(State::Loading);
    QList<Customer> customers;
    const PageLoad::Outcome outcome
        = co_await m_loads->run(repository->listAllCustomers(), repository, customers);
    // A Stale outcome returns without touching the page and without emitting loaded.
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    // On failure the list is cleared. The next load therefore shows the spinner again, which takes
    // the state out of Failed so that showRows can run.
    if (outcome == PageLoad::Outcome::Failed) {
        m_customers.clear();
        setState(State::Failed);
    } else {
        m_customers = customers;
        showRows();
    }
    emit loaded();
}

void CustomersPage::showRows()
{
    // While in Failed, search and filter changes leave the error view in place.
    if (m_state == State::Failed)
        return;
    const bool write = canWrite();
    std::vector<ListItem> rows;
    for (const Customer &customer : visible()) {
        ListItem item;
        item.id = customer.id;
        item.title = customer.name;
        item.subtitle = rowSubtitle(customer);
        item.iconName = QStringLiteral("person");
        const QString photo = customer.photoPath.value_or(QString()).trimmed();
        // A blank photo path falls back to the customer placeholder asset.
        item.picturePath = photo.isEmpty() ? QString(AssetNames::customerPlaceholder) : photo;
        item.pictureShape = ListItem::PictureShape::Circle;
        // Actions appear only with the permission. The first action's icon and label follow the
        // customer's current status.
        if (write) {
            item.actions = {
                customer.isActive() ? ListAction{statusKey, QStringLiteral("toggle_on"),
                                                 QStringLiteral("Desativar")}
                                    : ListAction{statusKey, QStringLiteral("toggle_off"),
                                                 QStringLiteral("Reativar")},
                {moreKey, QStringLiteral("more_vert"), QStringLiteral("Opções")},
            };
        }
        rows.push_back(std::move(item));
    }
    m_list->setItems(std::move(rows));
    setState(State::Rows);
}

// Linear search by id string. It returns a copy, so a later reload does not change a customer
// already handed out.
std::optional<Customer> CustomersPage::customerOf(const QVariant &id) const
{
    for (const Customer &customer : m_customers) {
        if (customer.id == id.toString())
            return customer;
    }
    return std::nullopt;
}

QCoro::Task<void> CustomersPage::openMenu(QString customerId, QRect anchor)
{
    QPointer<CustomersPage> self(this);
    // The customer is looked up again by id, and if it is no longer loaded, no menu opens.
    const std::optional<Customer> customer = customerOf(customerId);
    if (!customer)
        co_return;
    auto *menu = new PopupMenu(this);
    menu->addItem(QStringLiteral("Editar"), QStringLiteral("edit"));
    menu->addItem(QStringLiteral("Excluir"), QStringLiteral("delete"));
    menu->setAnchor(anchor);
    const QVariant choice = co_await menu->popup();
    // A dismissed menu gives an invalid choice and does nothing.
    if (!self || !choice.isValid())
        co_return;
    // The choice is read as an index: 0 is Editar, and any other value is Excluir.
    if (choice.toInt() == 0)
        co_await openForm(customer);
    else
        co_await remove(*customer);
}

QCoro::Task<void> CustomersPage::openForm(std::optional<Customer> customer)
{
    QPointer<CustomersPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Made apart: GCC 12 mishandles temporaries built inside a co_await.
    auto *form = new CustomerFormPage(m_session, std::move(customer), m_repository, &m_picker);
    // push resolves with the value the form finishes with; only a true result reloads the list.
    const QVariant saved = co_await navigator->push(form);
    if (self && saved.toBool())
        co_await load();
}

QCoro::Task<void> CustomersPage::openProfile(Customer customer)
{
    QPointer<CustomersPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *profile
        = new CustomerProfilePage(m_session, std::move(customer), m_repository, &m_picker);
    // The profile finishes with true after an edit is saved, which reloads the list.
    const QVariant edited = co_await navigator->push(profile);
    if (self && edited.toBool())
        co_await load();
}

QCoro::Task<void> CustomersPage::toggleStatus(Customer customer)
{
    const std::shared_ptr<CustomersRepository> repository = m_repository;
    // Flips the status: an active customer becomes "inactive", and any other becomes "active".
    const QString status
        = customer.isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    co_await m_writes->run(repository->setCustomerStatus(customer.id, status), repository);
}

QCoro::Task<void> CustomersPage::remove(Customer customer)
{
    QPointer<CustomersPage> self(this);
    const std::shared_ptr<CustomersRepository> repository = m_repository;
    const QString title = QStringLiteral("Excluir \"%1\"?").arg(customer.name);
    const QString message = QStringLiteral("Vendas já realizadas ficarão com o nome do cliente "
                                           "preservado no histórico. Esta ação não pode ser "
                                           "desfeita.");
    const QString name = customer.name;
    // The customer's name is passed to the confirmation dialog separately from the title and the
    // message.
    const bool confirmed = co_await showConfirmDelete(this, title, message, name);
    // Nothing is sent if the page is gone or the deletion was not confirmed.
    if (!self || !confirmed)
        co_return;
    co_await m_writes->run(repository->deleteCustomer(customer.id), repository);
}
