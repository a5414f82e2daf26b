/*
 * Runs the services list page. A stack switches between the no-permission text, a spinner, a load
 * error and the list, following State. Every load reads with the current chip filter and search
 * text through PageLoad, whose Stale outcome is dropped without touching the page. The form,
 * opened from a row or from the New button, and the row menu all write through the one shared
 * repository. PageWrite runs the menu's writes and is given load as its reload. Permission is
 * checked on every load and again whenever the session changes, and the first load is queued until
 * control returns to the event loop.
 */
#include "features/services/services_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/services/data/services_repository.h"
#include "features/services/service_form_page.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString permission = QStringLiteral("register_sales");
const QString placeholder = QStringLiteral("assets/placeholders/placeholder_servico.png");
const QString moreKey = QStringLiteral("more");

// A row without a photo shows the placeholder picture. Each row carries one "more" action under
// moreKey, which the actionTriggered handler matches.
ListItem rowOf(const Service &service)
{
    ListItem item;
    item.id = service.id;
    item.title = service.name;
    item.subtitle = serviceRowSubtitle(service);
    item.picturePath = service.photoPath.value_or(placeholder);
    item.pictureShape = ListItem::PictureShape::Circle;
    item.iconName = QStringLiteral("design_services");
    item.actions = {{moreKey, QStringLiteral("more_vert"), QStringLiteral("Opções")}};
    return item;
}

} // namespace

// An empty document is skipped like a missing one, so the subtitle never starts with a separator;
// the price and profit parts are always present.
QString serviceRowSubtitle(const Service &service)
{
    QStringList parts;
    if (service.document && !service.document->isEmpty())
        parts << *service.document;
    parts << QStringLiteral("Venda %1").arg(formatMoney(service.salePrice));
    parts << QStringLiteral("Lucro %1").arg(formatMoney(service.unitProfit()));
    if (!service.isActive())
        parts << QStringLiteral("Inativo");
    return parts.join(QStringLiteral(" • "));
}

ServicesPage::ServicesPage(SessionProvider &sessions, QWidget *parent)
    : ServicesPage(sessions, nullptr, nullptr, parent)
{}

ServicesPage::ServicesPage(SessionProvider &sessions,
                           std::shared_ptr<ServicesRepository> repository, PhotoPicker *picker,
                           QWidget *parent)
    : Page(parent)
    , m_sessions(sessions)
    , m_repository(repository ? std::move(repository) : std::make_shared<ServicesRepository>())
    , m_picker(picker ? *picker : DefaultPhotoPicker::shared())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Serviços"), this);
    m_search = new SlidingSearchBar(QStringLiteral("Buscar serviço..."));
    m_appBar->addActionWidget(m_search);
    layout->addWidget(m_appBar);

    m_chips = new ChipRow;
    m_chips->setContentsMargins(16, 8, 16, 8);
    m_chips->addChip(QStringLiteral("Todos"));
    m_chips->addChip(QStringLiteral("Ativos"));
    m_chips->addChip(QStringLiteral("Inativos"));
    m_chips->setCurrentIndex(0);
    layout->addWidget(m_chips);

    // Pages are added to the stack in the order of State's enumerators (Denied, Loading, Failed,
    // Rows), because setState uses the enumerator's value as the stack index. Reordering either
    // one breaks that mapping.
    m_stack = new QStackedWidget;
    m_denied = makeTextLabel(QStringLiteral("Sem permissão para gerenciar serviços."),
                             TextStyle::BodyLarge, AppColors::onSurfaceVariant,
                             LabelFlag::WordWrap | LabelFlag::Centred);
    m_stack->addWidget(m_denied);

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new CircularProgress;
    progress->setDiameter(40);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);

    // Retry calls load again without awaiting its task.
    m_errorView = new LoadErrorView(QString(), [this] { load(); });
    m_stack->addWidget(m_errorView);
    m_loads = new PageLoad(this, m_errorView);
    // After each write, PageWrite reloads through this callback.
    m_writes = new PageWrite(this, [this] { return load(); });

    m_list = new ItemList;
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->setSearchBuddy(m_search->field()->lineEdit());
    // An empty list shows nothing.
    m_list->setEmptyState(QString(), QString());
    m_thumbnails = new PhotoThumbnailSource(this);
    m_list->setThumbnailSource(m_thumbnails);
    m_list->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);

    m_newButton = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Novo"), this);
    m_newButton->setIconName(QStringLiteral("add"));
    // std::nullopt opens an empty form for a new service.
    connect(m_newButton, &MaterialButton::clicked, this, [this] { openForm(std::nullopt); });

    // Each search text change and each chip change starts a new load.
    connect(m_search, &SlidingSearchBar::textChanged, this, [this] { load(); });
    connect(m_chips, &ChipRow::currentChanged, this, [this] { load(); });
    connect(m_list, &ItemList::activated, this, [this](const QVariant &id) {
        // The id is looked up in the last loaded list; an id that is not found opens nothing.
        if (const std::optional<Service> service = serviceOf(id.toString()))
            openForm(service);
    });
    connect(m_list->view(), &QWidget::customContextMenuRequested, this, &ServicesPage::openMenuAt);
    connect(m_list, &ItemList::actionTriggered, this,
            [this](const QVariant &id, const QString &key) {
                // The id is mapped back to its row, so the menu anchors to that row.
                if (key == moreKey)
                    openMenuOfRow(m_list->model()->index(m_list->model()->rowOf(id)));
            });
    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    connect(&m_sessions, &SessionProvider::changed, this, [this] {
        // Reloads only when the permission no longer matches what the page shows: gaining it while
        // Denied, or losing it in any other state.
        if (allowed() != (m_state != State::Denied))
            load();
    });

    // The initial state is set before the queued load, so the stack shows Loading or Denied from
    // the start.
    if (allowed())
        setState(State::Loading);
    else
        setState(State::Denied);
    // Once whoever made the page has connected to loaded().
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

ServicesPage::~ServicesPage() = default;

bool ServicesPage::allowed() const
{
    return m_sessions.hasPermission(permission);
}

QString ServicesPage::statusFilter() const
{
    switch (m_chips->currentIndex()) {
    case 1:
        return QStringLiteral("active");
    case 2:
        return QStringLiteral("inactive");
    default:
        return {};
    }
}

std::optional<Service> ServicesPage::serviceOf(const QString &id) const
{
    // A linear search over the loaded list. It returns a copy, so a later reload does not change
    // the caller's value.
    for (const Service &service : m_services) {
        if (service.id == id)
            return service;
    }
    return std::nullopt;
}

void ServicesPage::setState(State state)
{
    m_state = state;
    m_stack->setCurrentIndex(static_cast<int>(state));
    // The search bar, chips and New button are hidden only when Denied; they stay visible while
    // loading and after an error.
    const bool allowedHere = state != State::Denied;
    m_search->setVisible(allowedHere);
    m_chips->setVisible(allowedHere);
    m_newButton->setVisible(allowedHere);
    // Repositioned here because the button's visibility may have just changed.
    placeNewButton();
}

void ServicesPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeNewButton();
}

void ServicesPage::placeNewButton()
{
    placeFloatingButton(m_newButton);
}

QCoro::Task<void> ServicesPage::load()
{
    if (!allowed()) {
        // Any running load is cancelled and the kept services are cleared before Denied is shown;
        // loaded is still emitted.
        m_loads->cancel();
        m_services.clear();
        setState(State::Denied);
        emit loaded();
        co_return;
    }
    QPointer<ServicesPage> self(this);
    // The repository, filter and search are read before the await, so a change during the read
    // starts another load instead of altering this one.
    const std::shared_ptr<ServicesRepository> repository = m_repository;
    const QString status = statusFilter();
    const QString search = m_search->text();
    setState(State::Loading);

    QList<Service> services;
    const PageLoad::Outcome outcome
        = co_await m_loads->run(repository->list(status, search), repository, services);
    // A destroyed page or a Stale outcome returns without touching the page or emitting loaded.
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    // A failure clears the kept services, so menus and row activation find no service until the
    // next successful load.
    if (outcome == PageLoad::Outcome::Failed) {
        m_services.clear();
        setState(State::Failed);
    } else {
        m_services = services;
        showRows();
    }
    emit loaded();
}

void ServicesPage::showRows()
{
    std::vector<ListItem> rows;
    // QList's size is signed, hence the cast for reserve.
    rows.reserve(size_t(m_services.size()));
    for (const Service &service : std::as_const(m_services))
        rows.push_back(rowOf(service));
    m_list->setItems(std::move(rows));
    setState(State::Rows);
}

QCoro::Task<void> ServicesPage::openForm(std::optional<Service> service)
{
    QPointer<ServicesPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The pushed form's result is awaited. The form finishes with true after a save, and only then
    // does the list reload.
    const QVariant saved = co_await navigator->push(
        new ServiceFormPage(m_sessions, service, m_repository, &m_picker));
    if (self && saved.toBool())
        co_await load();
}

void ServicesPage::openMenuAt(const QPoint &viewportPos)
{
    QModelIndex index = m_list->view()->indexAt(viewportPos);
    // The menu key opens the current row's menu wherever the pointer is.
    if (!index.isValid())
        index = m_list->view()->currentIndex();
    openMenuOfRow(index);
}

void ServicesPage::openMenuOfRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    QListView *view = m_list->view();
    const QRect row = view->visualRect(index);
    // The anchor covers the rightmost 200 pixels of the row, mapped from viewport to window
    // coordinates. For a 360-pixel row at x 0, the right edge is 359, so the anchor starts at 159
    // before the viewport's offset in the window is added.
    const QRect anchor(view->viewport()->mapTo(window(), row.topRight() - QPoint(200, 0)),
                       QSize(200, row.height()));
    openMenu(index.data(ListItemModel::IdRole).toString(), anchor);
}

QCoro::Task<void> ServicesPage::openMenu(QString serviceId, QRect anchor)
{
    QPointer<ServicesPage> self(this);
    const std::optional<Service> service = serviceOf(serviceId);
    if (!service)
        co_return;
    auto *menu = new PopupMenu(this);
    menu->addItem(QStringLiteral("Editar"), QStringLiteral("edit"));
    // The middle entry's text depends on the status, but it stays at index 1 either way.
    if (service->isActive())
        menu->addItem(QStringLiteral("Desativar"), QStringLiteral("block"));
    else
        menu->addItem(QStringLiteral("Ativar"), QStringLiteral("check_circle"));
    menu->addItem(QStringLiteral("Excluir"), QStringLiteral("delete"));
    menu->setAnchor(anchor);
    const QVariant choice = co_await menu->popup();
    if (!self || !choice.isValid())
        co_return;
    // The choice is the entry's index in the order added: 0 edits, 1 switches the status, and
    // anything else deletes.
    switch (choice.toInt()) {
    case 0:
        co_await openForm(service);
        break;
    case 1:
        co_await toggleStatus(serviceId);
        break;
    default:
        co_await confirmAndDelete(serviceId);
        break;
    }
}

QCoro::Task<void> ServicesPage::toggleStatus(QString serviceId)
{
    // The service is looked up again by id; if it is gone from the loaded list, nothing is done.
    const std::optional<Service> service = serviceOf(serviceId);
    if (!service)
        co_return;
    const std::shared_ptr<ServicesRepository> repository = m_repository;
    // The target status is the opposite of the one in the loaded list, not of a fresh read.
    const QString status
        = service->isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    co_await m_writes->run(repository->setStatus(serviceId, status), repository);
}

QCoro::Task<void> ServicesPage::confirmAndDelete(QString serviceId)
{
    QPointer<ServicesPage> self(this);
    const std::optional<Service> service = serviceOf(serviceId);
    if (!service)
        co_return;
    const std::shared_ptr<ServicesRepository> repository = m_repository;
    const bool confirmed = co_await showConfirmDelete(
        this, QStringLiteral("Excluir \"%1\"?").arg(service->name),
        QStringLiteral("Vendas já realizadas com este serviço ficarão com o nome preservado no "
                       "histórico. Esta ação não pode ser desfeita."),
        service->name);
    // If the page closed while the dialog was open, or the user declined, nothing is deleted.
    if (!self || !confirmed)
        co_return;
    co_await m_writes->run(repository->remove(serviceId), repository);
}
