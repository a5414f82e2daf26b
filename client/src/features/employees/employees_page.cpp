/*
 * Builds a list of employees from the repository, with status chips and a stack that shows one of
 * four views: denied, loading, failed or rows. As a standalone page it also gets a search bar and
 * a "Novo" button. Each load reads the current search text and chip, runs the repository query
 * through PageLoad, and then fills the list or shows the error view, dropping stale results.
 * Activating a row looks the employee up by id and pushes its form. When the form returns true, or
 * reports that it created an employee, the list reloads. Permission is checked in the constructor
 * and again on every load.
 */
#include "features/employees/employees_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/employees/data/employees_repository.h"
#include "features/employees/employee_form_page.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/text_label.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Checked by allowed(). Without it the page shows only the denied text, and the chips are hidden.
const QString permission = QStringLiteral("view_salary");

} // namespace

EmployeesPage::EmployeesPage(SessionProvider &session, Mode mode,
                             std::shared_ptr<EmployeesRepository> repository, PhotoPicker *picker,
                             QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_mode(mode)
    , m_repository(repository ? std::move(repository) : std::make_shared<EmployeesRepository>())
    , m_picker(picker ? *picker : DefaultPhotoPicker::shared())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AppBar *appBar = nullptr;
    // Only the standalone page has an app bar. In tab mode appBar stays null, which is why the
    // search and button block below also checks the mode.
    if (m_mode == Mode::Page) {
        appBar = new AppBar(QStringLiteral("Colaboradores"), this);
        layout->addWidget(appBar);
    }

    m_chips = new ChipRow;
    m_chips->setContentsMargins(16, 8, 16, 8);
    m_chips->addChip(QStringLiteral("Todos"));
    m_chips->addChip(QStringLiteral("Ativos"));
    m_chips->addChip(QStringLiteral("Inativos"));
    m_chips->setCurrentIndex(0);
    layout->addWidget(m_chips);

    // The stack's pages must be added in State's order (Denied, Loading, Failed, Rows at indices 0
    // to 3), because setState uses the enum value as the index.
    m_stack = new QStackedWidget;
    m_stack->addWidget(makeTextLabel(QStringLiteral("Sem permissão."), TextStyle::BodyLarge,
                                     AppColors::onSurfaceVariant,
                                     LabelFlag::WordWrap | LabelFlag::Centred));
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new CircularProgress;
    progress->setDiameter(40);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);
    // The error view's retry calls load() again.
    m_errorView = new LoadErrorView(QString(), [this] { load(); });
    m_stack->addWidget(m_errorView);
    m_list = new ItemList;
    m_list->setActivation(ItemList::Activation::SingleClick);
    // An empty list is simply empty.
    m_list->setEmptyState(QString(), QString());
    m_list->delegate()->setSubtitleLines(1);
    m_thumbnails = new PhotoThumbnailSource(this);
    m_list->setThumbnailSource(m_thumbnails);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);
    // PageLoad drives the error view and classifies each finished request as current, Failed or
    // Stale.
    m_loads = new PageLoad(this, m_errorView);

    // allowed() is read only once here. A page built without the permission never gets the search
    // or the button, even if the permission appears later.
    if (m_mode == Mode::Page && allowed()) {
        m_search = new SlidingSearchBar(QStringLiteral("Buscar colaborador..."));
        appBar->addActionWidget(m_search);
        connect(m_search, &SlidingSearchBar::textChanged, this, [this] { load(); });
        m_newButton
            = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Novo"), this);
        m_newButton->setIconName(QStringLiteral("add"));
        connect(m_newButton, &MaterialButton::clicked, this, [this] { openForm(std::nullopt); });
    }
    connect(m_chips, &ChipRow::currentChanged, this, [this] { load(); });
    // Rows carry the employee id. The lookup is linear over m_employees and does nothing if that
    // id is no longer in the list.
    const auto open = [this](const QVariant &id) {
        for (const Employee &employee : std::as_const(m_employees)) {
            if (employee.id == id.toString()) {
                openForm(employee);
                return;
            }
        }
    };
    connect(m_list, &ItemList::activated, this, open);
    // The chevron opens the row as a click on it does.
    connect(m_list, &ItemList::actionTriggered, this, open);
    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });

    // The first load is queued, so it starts from the event loop after the constructor returns and
    // after any connections the creator makes to loaded().
    setState(allowed() ? State::Loading : State::Denied);
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

EmployeesPage::~EmployeesPage() = default;

bool EmployeesPage::allowed() const
{
    return m_session.hasPermission(permission);
}

std::optional<QString> EmployeesPage::statusFilter() const
{
    switch (m_chips->currentIndex()) {
    case 1:
        return QStringLiteral("active");
    case 2:
        return QStringLiteral("inactive");
    default:
        return std::nullopt;
    }
}

// For example, matrícula "12", document "123.456" and status "inactive" give "Matrícula 12 •
// 123.456 • Inativo". Missing or empty parts are skipped, so an active employee with neither field
// gets an empty subtitle.
QString EmployeesPage::rowSubtitle(const Employee &employee)
{
    QStringList parts;
    if (employee.matricula && !employee.matricula->isEmpty())
        parts << QStringLiteral("Matrícula %1").arg(*employee.matricula);
    if (employee.document && !employee.document->isEmpty())
        parts << *employee.document;
    if (employee.status == QLatin1String("inactive"))
        parts << QStringLiteral("Inativo");
    return parts.join(QStringLiteral(" • "));
}

void EmployeesPage::setState(State state)
{
    m_state = state;
    m_stack->setCurrentIndex(static_cast<int>(state));
    m_chips->setVisible(state != State::Denied);
    // The floating button is placed again on every state change and on every resize.
    placeNewButton();
}

void EmployeesPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeNewButton();
}

void EmployeesPage::placeNewButton()
{
    if (!m_newButton)
        return;
    placeFloatingButton(m_newButton);
}

QCoro::Task<void> EmployeesPage::load()
{
    // If the permission was lost, any running load is cancelled so its result cannot replace the
    // denied view. loaded() is still emitted.
    if (!allowed()) {
        m_loads->cancel();
        setState(State::Denied);
        emit loaded();
        co_return;
    }
    // The QPointer detects destruction of the page during the co_await. The local copy of the
    // repository keeps it alive across the suspension.
    QPointer<EmployeesPage> self(this);
    const std::shared_ptr<EmployeesRepository> repository = m_repository;
    const QString text = m_search ? m_search->text() : QString();
    // An empty search is sent as none rather than as an empty string.
    const std::optional<QString> search = text.isEmpty() ? std::nullopt : std::optional(text);
    const std::optional<QString> status = statusFilter();
    // The spinner shows only when there are no rows yet. A reload over existing rows leaves them
    // visible until the result arrives.
    if (m_employees.isEmpty())
        setState(State::Loading);
    QList<Employee> employees;
    const PageLoad::Outcome outcome
        = co_await m_loads->run(repository->listEmployees(search, status), repository, employees);
    // A Stale outcome means a newer load superseded this one, so it returns without touching state
    // and without emitting loaded().
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    if (outcome == PageLoad::Outcome::Failed) {
        // On failure the old rows are cleared, so the next load shows the spinner again.
        m_employees.clear();
        setState(State::Failed);
    } else {
        m_employees = employees;
        showRows();
    }
    emit loaded();
}

void EmployeesPage::showRows()
{
    std::vector<ListItem> rows;
    rows.reserve(size_t(m_employees.size()));
    for (const Employee &employee : std::as_const(m_employees)) {
        ListItem item;
        item.id = employee.id;
        item.title = employee.name;
        item.subtitle = rowSubtitle(employee);
        item.iconName = QStringLiteral("person");
        // Trimming turns a whitespace-only path into an empty one.
        item.picturePath = employee.photoPath.value_or(QString()).trimmed();
        item.pictureShape = ListItem::PictureShape::Circle;
        item.actions
            = {{QStringLiteral("open"), QStringLiteral("chevron_right"), QStringLiteral("Abrir")}};
        rows.push_back(std::move(item));
    }
    m_list->setItems(std::move(rows));
    setState(State::Rows);
}

QCoro::Task<void> EmployeesPage::openForm(std::optional<Employee> employee)
{
    QPointer<EmployeesPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The form shares this page's session, repository and picker.
    auto *form = new EmployeeFormPage(m_session, std::move(employee), m_repository, &m_picker);
    // A new employee is saved while its form stays open: closing it by the back button still
    // changed the list.
    auto created = std::make_shared<bool>(false);
    connect(form, &EmployeeFormPage::employeeCreated, this, [created] { *created = true; });
    const QVariant saved = co_await navigator->push(form);
    // The list reloads only if the page still exists and the form either returned true or created
    // an employee.
    if (self && (saved.toBool() || *created))
        co_await load();
}
