/*
 * Builds the suppliers screen: an app bar with a search field, then a status dropdown and a "new"
 * button, above a stack that switches between the row list and a load error view. Search text and
 * status filter live in fields, and each change calls load(), which asks the repository through
 * PageLoad and either fills the list or shows the error page. Row clicks and row buttons turn the
 * row id back into a loaded Supplier and run save, toggleStatus or remove, whose writes end in
 * PageWrite, built with load() as its callback. Without the manage permission only a message is
 * built, every widget pointer stays null, and load() returns at once.
 */
#include "features/suppliers/suppliers_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/suppliers/data/suppliers_repository.h"
#include "features/suppliers/supplier_dialog.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/utils/asset_names.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indices into m_stack, matching the order in which the list and the error view are added below; a
// page inserted between them would shift both.
enum Body { Rows, Failed };

// Keys each row action carries back through actionTriggered; onRowAction compares the key it
// receives against these.
constexpr QLatin1String editKey{"edit"};
constexpr QLatin1String statusKey{"status"};
constexpr QLatin1String deleteKey{"delete"};

} // namespace

SuppliersPage::SuppliersPage(SessionProvider &session,
                             std::shared_ptr<SuppliersRepository> repository, PhotoPicker *picker,
                             QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_repository(repository ? std::move(repository) : std::make_shared<SuppliersRepository>())
    , m_picker(picker ? picker : &DefaultPhotoPicker::shared())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *appBar = new AppBar(QStringLiteral("Fornecedores"), this);
    layout->addWidget(appBar);
    // Made before the permission check, so actionFinished is wired even on the message-only page,
    // where the load() it is given returns at once.
    m_writes = new PageWrite(this, [this] { return load(); });
    connect(m_writes, &PageWrite::finished, this, &SuppliersPage::actionFinished);

    // Returning here leaves m_list, m_search and the other widget pointers null, which is what the
    // header's accessors and load()'s guard rely on.
    if (!m_session.hasPermission(QStringLiteral("manage_suppliers"))) {
        layout->addStretch(1);
        layout->addWidget(makeTextLabel(
            QStringLiteral("Sem permissão para gerenciar fornecedores."), TextStyle::BodyLarge,
            AppColors::onSurfaceVariant, LabelFlag::Centred | LabelFlag::WordWrap));
        layout->addStretch(1);
        return;
    }

    m_search = new SlidingSearchBar(QStringLiteral("Buscar fornecedor..."));
    appBar->addActionWidget(m_search);
    connect(m_search, &SlidingSearchBar::textChanged, this, &SuppliersPage::onSearchChanged);

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(16, 8, 16, 8);
    m_status = new DropdownField(QStringLiteral("Status"));
    m_status->addItem(QStringLiteral("Ativos"), QStringLiteral("active"));
    m_status->addItem(QStringLiteral("Inativos"), QStringLiteral("inactive"));
    // An empty value means no status filter; index 0 is chosen before the signal is connected, so
    // no extra load fires, and m_statusFilter already starts as "active" to match it.
    m_status->addItem(QStringLiteral("Todos"), QString());
    m_status->setCurrentIndex(0);
    m_status->setFixedWidth(180);
    connect(m_status, &DropdownField::currentChanged, this, &SuppliersPage::onStatusChanged);
    m_new = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Novo"));
    m_new->setIconName(QStringLiteral("add"));
    // No supplier means the dialog creates one.
    connect(m_new, &MaterialButton::clicked, this, [this] { save(std::nullopt); });
    tools->addWidget(m_status);
    tools->addStretch(1);
    tools->addWidget(m_new, 0, Qt::AlignVCenter);
    layout->addLayout(tools);

    m_stack = new QStackedWidget(this);
    m_list = new ItemList;
    m_thumbnails = new PhotoThumbnailSource(this);
    m_list->setThumbnailSource(m_thumbnails);
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->setEmptyState(QStringLiteral("local_shipping"),
                          QStringLiteral("Nenhum fornecedor encontrado"));
    m_list->delegate()->setSubtitleLines(1);
    // A row whose id is no longer among the loaded suppliers is ignored.
    connect(m_list, &ItemList::activated, this, [this](const QVariant &id) {
        if (const std::optional<Supplier> supplier = supplierOf(id))
            save(*supplier);
    });
    connect(m_list, &ItemList::actionTriggered, this, &SuppliersPage::onRowAction);
    m_stack->addWidget(m_list);
    // The error view's retry runs the same load as the refresh shortcut.
    m_error = new LoadErrorView(QString(), [this] { load(); });
    m_stack->addWidget(m_error);
    m_loads = new PageLoad(this, m_error);
    layout->addWidget(m_stack, 1);

    // The desktop's pull-to-refresh.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });

    // The coroutine runs until its first suspension and the constructor returns without waiting
    // for the list.
    load();
}

QString SuppliersPage::rowSubtitle(const Supplier &supplier)
{
    // Missing or empty parts are skipped, so separators never double; e.g. document "123", no
    // trade name, phone "555", inactive gives "123 • 555 • Inativo", and a supplier with nothing
    // gives an empty string.
    QStringList parts;
    for (const std::optional<QString> &part :
         {supplier.document, supplier.tradeName, supplier.phone}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    if (!supplier.isActive())
        parts << QStringLiteral("Inativo");
    return parts.join(QStringLiteral(" • "));
}

QCoro::Task<void> SuppliersPage::load()
{
    // Null only on the message-only page built without the permission.
    if (!m_list)
        co_return;
    // The QPointer tells whether the page died during the await; the shared_ptr copy keeps the
    // repository alive across the suspension either way.
    QPointer<SuppliersPage> self(this);
    const std::shared_ptr<SuppliersRepository> repository = m_repository;
    m_loading = true;
    // Switching back to the list first means a retry from the error view shows the list's loading
    // state.
    m_stack->setCurrentIndex(Rows);
    m_list->setLoading(true);
    QList<Supplier> suppliers;
    const PageLoad::Outcome outcome = co_await m_loads->run(
        repository->list(m_searchText, m_statusFilter), repository, suppliers);
    // On Stale nothing here changes: m_loading and the list's loading state stay as set and
    // loaded() is not emitted.
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    m_loading = false;
    m_list->setLoading(false);
    if (outcome == PageLoad::Outcome::Failed) {
        // Clearing the suppliers on failure keeps supplierOf from acting on rows that are no
        // longer shown.
        m_suppliers.clear();
        m_stack->setCurrentIndex(Failed);
    } else {
        m_suppliers = suppliers;
        showSuppliers();
    }
    // Emitted after both success and failure, never after a Stale outcome.
    emit loaded();
}

void SuppliersPage::showSuppliers()
{
    std::vector<ListItem> items;
    items.reserve(static_cast<size_t>(m_suppliers.size()));
    for (const Supplier &supplier : std::as_const(m_suppliers)) {
        ListItem item;
        item.id = supplier.id;
        item.title = supplier.name;
        item.subtitle = rowSubtitle(supplier);
        item.iconName = QStringLiteral("local_shipping");
        // A missing or blank path, spaces included, falls back to the placeholder asset.
        const QString photo = supplier.photoPath.value_or(QString()).trimmed();
        item.picturePath = photo.isEmpty() ? QString(AssetNames::supplierPlaceholder) : photo;
        item.pictureShape = ListItem::PictureShape::Circle;
        // The middle action's icon and label follow the current state, but its key stays
        // statusKey, so onRowAction toggles either way.
        item.actions = {
            {editKey, QStringLiteral("edit"), QStringLiteral("Editar")},
            supplier.isActive()
                ? ListAction{statusKey, QStringLiteral("visibility_off"),
                             QStringLiteral("Inativar")}
                : ListAction{statusKey, QStringLiteral("visibility"), QStringLiteral("Ativar")},
            {deleteKey, QStringLiteral("delete"), QStringLiteral("Excluir")},
        };
        items.push_back(std::move(item));
    }
    m_list->setItems(std::move(items));
}

void SuppliersPage::onSearchChanged(const QString &text)
{
    m_searchText = text;
    // Each keystroke starts a load; overlapping runs are possible and load() drops a Stale
    // outcome.
    load();
}

void SuppliersPage::onStatusChanged()
{
    m_statusFilter = m_status->currentData().toString();
    load();
}

std::optional<Supplier> SuppliersPage::supplierOf(const QVariant &id) const
{
    // Linear search on the id's string form; the result is a copy, so callers keep it even after a
    // reload replaces m_suppliers.
    for (const Supplier &supplier : m_suppliers) {
        if (supplier.id == id.toString())
            return supplier;
    }
    return std::nullopt;
}

void SuppliersPage::onRowAction(const QVariant &id, const QString &key)
{
    const std::optional<Supplier> supplier = supplierOf(id);
    if (!supplier)
        return;
    // Any other key is ignored.
    if (key == editKey)
        save(*supplier);
    else if (key == statusKey)
        toggleStatus(*supplier);
    else if (key == deleteKey)
        remove(*supplier);
}

QCoro::Task<void> SuppliersPage::save(std::optional<Supplier> supplier)
{
    QPointer<SuppliersPage> self(this);
    const std::shared_ptr<SuppliersRepository> repository = m_repository;
    // Without a session context the dialog gets an empty organization id.
    const QString organizationId
        = m_session.context() ? m_session.context()->organizationId() : QString();
    const std::optional<SupplierFormData> form
        = co_await SupplierDialog::ask(this, organizationId, *m_picker, supplier);
    // A cancelled dialog gives no form, and a page destroyed while it was open also ends here.
    if (!self || !form)
        co_return;

    // The exception is stored instead of handled in the catch block because co_await is not
    // allowed inside a handler.
    std::exception_ptr failure;
    try {
        QString id;
        if (supplier) {
            id = supplier->id;
            co_await repository->update(id, form->fields);
        } else {
            id = co_await repository->create(form->fields);
        }
        // A supplier created without a photo, or edited without touching it, needs no call.
        const bool photoChanged
            = supplier ? form->photoPath != supplier->photoPath : form->photoPath.has_value();
        if (photoChanged)
            co_await repository->setPhoto(form->photoPath, id);
    } catch (...) {
        failure = std::current_exception();
    }
    // What was saved before a failure stays saved; the reload shows it.
    if (self)
        co_await m_writes->finish(failure, PageWrite::When::Always);
}

// The supplier is taken by value so the coroutine owns its copy across the suspension.
QCoro::Task<void> SuppliersPage::toggleStatus(Supplier supplier)
{
    const std::shared_ptr<SuppliersRepository> repository = m_repository;
    // The new status is the opposite of the current one: active becomes "inactive", anything else
    // becomes "active".
    const QString status
        = supplier.isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    co_await m_writes->run(repository->setStatus(status, supplier.id), repository,
                           PageWrite::When::Always);
}

QCoro::Task<void> SuppliersPage::remove(Supplier supplier)
{
    QPointer<SuppliersPage> self(this);
    const std::shared_ptr<SuppliersRepository> repository = m_repository;
    // The supplier's name goes last as the text the user must type to confirm.
    const bool confirmed = co_await showConfirmDelete(
        this, QStringLiteral("Excluir \"%1\"?").arg(supplier.name),
        QStringLiteral("Entradas de estoque, contas a pagar e movimentos deste fornecedor ficarão "
                       "com o nome preservado no histórico. Esta ação não pode ser desfeita."),
        supplier.name);
    // A refusal or a page destroyed during the dialog ends here without touching the repository.
    if (!self || !confirmed)
        co_return;
    co_await m_writes->run(repository->remove(supplier.id), repository, PageWrite::When::Always);
}
