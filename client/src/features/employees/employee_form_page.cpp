/*
 * Edits an existing employee or creates a new one, and manages that employee's salary
 * configurations on the same screen. The constructor builds the form and gives the save button,
 * status line, controls and check to a FormAction, through which save submits saveWork. Salary
 * cards need a saved employee. m_employeeId comes from the given employee or from the first
 * successful create, and loadConfigs, showConfigs, toggleConfig and deleteConfig all work against
 * it. Pressing Nova before the employee exists sets m_dialogWanted and saves; the salary dialog
 * opens only once that create succeeds.
 */
#include "features/employees/employee_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/employees/salary_config_dialog.h"
#include "shared/errors/map_error.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/utils/asset_names.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/card.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/photo_field.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Diameter, in pixels, of the picture in the photo field.
constexpr int photoSize = 112;

// When SnackBarHost::of finds no host above the widget, the message is simply dropped.
void showSnack(QWidget *context, const QString &message)
{
    if (SnackBarHost *host = SnackBarHost::of(context))
        host->showMessage(message);
}

} // namespace

// A missing repository is replaced by a new EmployeesRepository. Coroutines copy the shared
// pointer, so the repository outlives the page while a call runs.
EmployeeFormPage::EmployeeFormPage(SessionProvider &session, std::optional<Employee> employee,
                                   std::shared_ptr<EmployeesRepository> repository,
                                   PhotoPicker *picker, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_employee(std::move(employee))
    , m_repository(repository ? std::move(repository) : std::make_shared<EmployeesRepository>())
{
    // Only an existing employee seeds the id, photo path and starting active state. For a new one
    // these keep their initial values until the first save.
    if (m_employee) {
        m_employeeId = m_employee->id;
        m_photoPath = m_employee->photoPath;
        m_startedActive = m_employee->isActive();
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(
        m_employee ? QStringLiteral("Colaborador") : QStringLiteral("Novo colaborador"), this);
    m_save = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Salvar"));
    m_appBar->addActionWidget(m_save);
    layout->addWidget(m_appBar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(16, 16, 16, 24);
    form->setSpacing(12);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Without a session context, the photo field gets an empty organization id.
    const QString organizationId
        = m_session.context() ? m_session.context()->organizationId() : QString();
    // The caller's picker is used when given; otherwise the shared default picker is used.
    m_photo = new PhotoField(organizationId, QStringLiteral("employees"), QStringLiteral("Foto"),
                             AssetNames::customerPlaceholder, photoSize,
                             picker ? *picker : DefaultPhotoPicker::shared());
    m_photo->setPhotoPath(m_photoPath);
    form->addWidget(m_photo, 0, Qt::AlignHCenter);
    m_name = new TextField(QStringLiteral("Nome *"));
    m_name->lineEdit()->setInputMethodHints(Qt::ImhPreferUppercase);
    m_document = new TextField(QStringLiteral("CPF/CNPJ"));
    m_document->setHelperText(QStringLiteral("Somente números"));
    m_document->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_matricula = new TextField(QStringLiteral("Matrícula"));
    m_phone = new TextField(QStringLiteral("Telefone"));
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = new TextField(QStringLiteral("E-mail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_notes = new TextField(QStringLiteral("Observações"));
    m_notes->setLineCount(3);
    for (TextField *field : {m_name, m_document, m_matricula, m_phone, m_email, m_notes})
        form->addWidget(field);
    m_active = new MaterialSwitch(QStringLiteral("Ativo"));
    // The switch starts from the saved status. It is hidden for a new employee and only shown
    // after the create, when save turns it on.
    m_active->setChecked(m_startedActive);
    m_active->setVisible(m_employee.has_value());
    form->addWidget(m_active);

    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    fillBackground(divider, QColor(AppColors::outlineVariant));
    form->addWidget(divider);
    auto *heading = new QHBoxLayout;
    QLabel *title = makeTextLabel(QStringLiteral("Ficha salarial"), TextStyle::TitleMedium,
                                  AppColors::onSurface);
    // The title's font is replaced with 12 pt demibold on top of the TitleMedium style.
    QFont semiBold = title->font();
    semiBold.setPointSizeF(12);
    semiBold.setWeight(QFont::DemiBold);
    title->setFont(semiBold);
    heading->addWidget(title, 1);
    m_newConfig = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Nova"));
    m_newConfig->setIconName(QStringLiteral("add"));
    heading->addWidget(m_newConfig);
    form->addLayout(heading);
    auto *progress = new CircularProgress;
    progress->setDiameter(32);
    m_configsProgress = progress;
    // Shown only while loadConfigs runs.
    m_configsProgress->hide();
    form->addWidget(m_configsProgress, 0, Qt::AlignHCenter);
    // showConfigs sets the hint's text depending on whether the employee exists and has
    // configurations.
    m_hint = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::onSurfaceVariant,
                           LabelFlag::Centred | LabelFlag::WordWrap);
    form->addWidget(m_hint);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    form->addLayout(m_cards);
    m_error = new StatusMessage(AppColors::onSurfaceVariant);
    form->addWidget(m_error);
    form->addStretch(1);

    if (m_employee) {
        m_name->setText(m_employee->name);
        m_document->setText(m_employee->document.value_or(QString()));
        m_matricula->setText(m_employee->matricula.value_or(QString()));
        m_phone->setText(m_employee->phone.value_or(QString()));
        m_email->setText(m_employee->email.value_or(QString()));
        m_notes->setText(m_employee->notes.value_or(QString()));
    }
    // A chosen or cleared path is kept in m_photoPath, which fields() sends on save, and is fed
    // back so the field shows it.
    connect(m_photo, &PhotoField::photoPathChanged, this,
            [this](const std::optional<QString> &path) {
                m_photoPath = path;
                m_photo->setPhotoPath(path);
            });

    // check, the button, the status line and the form's controls all go to one FormAction, and
    // save submits its work through it.
    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->addControls({m_photo, m_name, m_document, m_matricula, m_phone, m_email, m_notes,
                           m_active, m_newConfig});
    m_action->setCheck([this] { return check(); });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    connect(m_newConfig, &MaterialButton::clicked, this, [this] { newConfig(); });

    // Draws the initial hint before any configuration has loaded.
    showConfigs();
    // Queued, so the first load starts after the constructor returns. Whoever creates the page can
    // therefore connect configsSettled before it is emitted.
    if (m_employeeId)
        QMetaObject::invokeMethod(
            this, [this] { loadConfigs(); }, Qt::QueuedConnection);
}

EmployeeFormPage::~EmployeeFormPage() = default;

// The name and the other texts are trimmed, and blank optional texts become none. The photo path
// comes from the last PhotoField change, not from a text field.
EmployeeFields EmployeeFormPage::fields() const
{
    EmployeeFields fields;
    fields.name = m_name->text().trimmed();
    fields.document = trimmedOrNone(m_document->text());
    fields.matricula = trimmedOrNone(m_matricula->text());
    fields.phone = trimmedOrNone(m_phone->text());
    fields.email = trimmedOrNone(m_email->text());
    fields.photoPath = m_photoPath;
    fields.notes = trimmedOrNone(m_notes->text());
    return fields;
}

// For example, an inactive configuration with an end date, closing day 5 and one benefit VT 100
// gives "<start> – <end> • fecha dia 5 • inativa", then a new line with "VT <money>". Without an
// end date, the first part reads "a partir de <start>".
QString EmployeeFormPage::configSubtitle(const SalaryConfig &config)
{
    const QString start = formatDate(std::optional<QDate>(config.startDate));
    QString text = config.endDate ? QStringLiteral("%1 – %2").arg(start, formatDate(config.endDate))
                                  : QStringLiteral("a partir de %1").arg(start);
    text += QStringLiteral(" • fecha dia %1").arg(config.closingDay);
    if (config.status == QLatin1String("inactive"))
        text += QStringLiteral(" • inativa");
    if (!config.benefits.isEmpty()) {
        QStringList benefits;
        for (const auto &benefit : config.benefits)
            benefits << QStringLiteral("%1 %2").arg(benefit.first, formatMoney(benefit.second));
        text += QLatin1Char('\n') + benefits.join(QStringLiteral(" • "));
    }
    return text;
}

// A blank name blocks the save. Clearing m_dialogWanted here means a Nova press that failed this
// check won't open the dialog after some later save.
bool EmployeeFormPage::check()
{
    if (m_name->text().trimmed().isEmpty()) {
        m_error->showMessage(QStringLiteral("Informe o nome do colaborador."), true);
        m_dialogWanted = false;
        return false;
    }
    return true;
}

QCoro::Task<void> EmployeeFormPage::save()
{
    // The page can be destroyed while the submit is awaited; self then becomes null and nothing
    // more is touched.
    QPointer<EmployeeFormPage> self(this);
    // Read before submitting, because saveWork sets m_employeeId when a create succeeds.
    const bool creating = !m_employeeId.has_value();
    // The field values and the switch state are copied now, so the work saves what was on screen
    // when Salvar was pressed.
    const EmployeeFields values = fields();
    const bool active = m_active->isChecked();
    // Built apart: GCC 12 destroys a capturing lambda made inside a co_await twice.
    const FormAction::Work work = [this, values, active] {
        return saveWork(values, active);
    };
    const FormAction::Outcome outcome = co_await m_action->submit(work);
    if (!self)
        co_return;
    // Any outcome other than success drops a pending Nova request.
    if (outcome != FormAction::Outcome::Succeeded) {
        m_dialogWanted = false;
        co_return;
    }
    // An edit ends with finish(true); only a create keeps the page open to take salary
    // configurations.
    if (!creating) {
        finish(true);
        co_return;
    }
    // After a create, the page turns into the edit form with the switch shown and on, matching
    // saveWork setting m_startedActive to true.
    m_appBar->setTitle(QStringLiteral("Colaborador"));
    m_active->setChecked(true);
    m_active->show();
    showSnack(this, QStringLiteral("Colaborador criado. Você já pode adicionar a ficha salarial."));
    emit employeeCreated();
    // Read and cleared at once, so the request applies to this create only.
    const bool wanted = m_dialogWanted;
    m_dialogWanted = false;
    // Not awaited: the configuration list loads while the dialog opens.
    loadConfigs();
    if (wanted)
        co_await openConfigDialog();
}

// The repository is copied and a QPointer kept, so the backend calls can finish even if the page
// is destroyed in between.
QCoro::Task<void> EmployeeFormPage::saveWork(EmployeeFields fields, bool active)
{
    QPointer<EmployeeFormPage> self(this);
    const std::shared_ptr<EmployeesRepository> repository = m_repository;
    if (!m_employeeId) {
        // A new employee's switch is hidden, so after the create no status call follows.
        const QString id = co_await repository->createEmployee(fields);
        // The employee exists now, whatever happens next.
        if (self) {
            m_employeeId = id;
            m_startedActive = true;
        }
        co_return;
    }
    // The id and the starting status are copied before the first await.
    const QString id = *m_employeeId;
    const bool wasActive = m_startedActive;
    co_await repository->updateEmployee(id, fields);
    // The status call runs only after the update succeeds, and only when the switch differs from
    // the starting status. For example, an employee that started active with the switch turned off
    // is set to inactive.
    if (active != wasActive) {
        const QString status = active ? QStringLiteral("active") : QStringLiteral("inactive");
        co_await repository->setEmployeeStatus(id, status);
    }
}

// With a saved employee the dialog opens directly. Otherwise the request is remembered and the
// employee saved first, and save opens the dialog once the create succeeds.
QCoro::Task<void> EmployeeFormPage::newConfig()
{
    if (m_employeeId) {
        co_await openConfigDialog();
        co_return;
    }
    m_dialogWanted = true;
    co_await save();
}

// Does nothing until the employee has an id.
QCoro::Task<void> EmployeeFormPage::openConfigDialog()
{
    if (!m_employeeId)
        co_return;
    QPointer<EmployeeFormPage> self(this);
    auto *dialog = new SalaryConfigDialog(this, *m_employeeId, m_repository);
    // Only a result that converts to true reloads the list; any other result leaves it unchanged.
    const QVariant created = co_await dialog->open();
    if (self && created.toBool())
        co_await loadConfigs();
}

QCoro::Task<void> EmployeeFormPage::loadConfigs()
{
    if (!m_employeeId)
        co_return;
    QPointer<EmployeeFormPage> self(this);
    const std::shared_ptr<EmployeesRepository> repository = m_repository;
    const QString id = *m_employeeId;
    // While this is set, showConfigs keeps the empty-list hint hidden.
    m_loadingConfigs = true;
    m_configsProgress->show();
    // The result and any failure are held apart so the page is checked for destruction before
    // either is used.
    std::optional<QList<SalaryConfig>> configs;
    std::exception_ptr failure;
    try {
        configs = co_await repository->listSalaryConfigs(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loadingConfigs = false;
    m_configsProgress->hide();
    // On failure, the previous configurations stay on screen and the mapped error message appears
    // on the status line.
    if (configs)
        m_configs = *configs;
    else
        m_error->showMessage(mapError(failure).message(), true);
    showConfigs();
    // Emitted after every attempt, whether it succeeded or failed.
    emit configsSettled();
}

void EmployeeFormPage::showConfigs()
{
    // Every card is destroyed before the rebuild, and with it the connections made to its row and
    // menu button.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without an employee id there are no cards, only the hint to press Nova.
    if (!m_employeeId) {
        m_hint->setText(QStringLiteral("Toque em \"Nova\" para salvar o colaborador e adicionar a "
                                       "ficha salarial."));
        m_hint->show();
        return;
    }
    m_hint->setText(QStringLiteral("Nenhuma configuração salarial. Sem configuração ativa não há "
                                   "renovação automática."));
    m_hint->setVisible(m_configs.isEmpty() && !m_loadingConfigs);
    // std::as_const keeps the member list from detaching while it is iterated.
    for (const SalaryConfig &config : std::as_const(m_configs)) {
        auto *card = new Card(Card::Variant::Outlined);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 4, 0, 4);
        // A row is one subtitle line high: the benefits take a line of their own under it.
        const QStringList lines = configSubtitle(config).split(QLatin1Char('\n'));
        // The row's title is the monthly total, and its subtitle is only the first line of
        // configSubtitle.
        auto *row = new ListRow(formatMoney(config.monthlyTotal()), lines.first());
        row->setLeadingIconName(config.isActive() ? QStringLiteral("check_circle")
                                                  : QStringLiteral("pause_circle"));
        row->setClickable(true);
        auto *more = new IconButton(QStringLiteral("more_vert"));
        more->setToolTip(QStringLiteral("Opções"));
        row->setTrailingWidget(more);
        cardLayout->addWidget(row);
        if (lines.size() > 1) {
            QLabel *benefits = makeTextLabel(lines.at(1), TextStyle::BodyMedium,
                                             AppColors::onSurfaceVariant, LabelFlag::WordWrap);
            benefits->setContentsMargins(72, 0, 16, 8);
            benefits->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            cardLayout->addWidget(benefits);
        }
        m_cards->addWidget(card);
        // Each lambda captures its own copy of the configuration, so a click acts on the values
        // the card was drawn from even after m_configs changes.
        connect(row, &ListRow::clicked, this, [this, config] { toggleConfig(config); });
        connect(more, &IconButton::clicked, this, [this, config, more] {
            auto *menu = new PopupMenu(this);
            menu->addItem(config.isActive() ? QStringLiteral("Desativar")
                                            : QStringLiteral("Ativar"),
                          config.isActive() ? QStringLiteral("pause_circle")
                                            : QStringLiteral("check_circle"));
            menu->addItem(QStringLiteral("Excluir"), QStringLiteral("delete"));
            // The menu is anchored at the button's rectangle, mapped into window coordinates.
            menu->setAnchor(QRect(more->mapTo(window(), QPoint(0, 0)), more->size()));
            QPointer<EmployeeFormPage> self(this);
            // An invalid choice means the menu closed without a pick. Item 0 is the activate or
            // deactivate entry; any other index deletes.
            connect(menu, &PopupMenu::finished, this, [this, self, config](const QVariant &choice) {
                if (!self || !choice.isValid())
                    return;
                if (choice.toInt() == 0)
                    toggleConfig(config);
                else
                    deleteConfig(config);
            });
            menu->popup();
        });
    }
}

// Flips the status of the card's copy: active becomes inactive, anything else becomes active. On
// failure only a snack bar appears and the list is not reloaded.
QCoro::Task<void> EmployeeFormPage::toggleConfig(SalaryConfig config)
{
    QPointer<EmployeeFormPage> self(this);
    const std::shared_ptr<EmployeesRepository> repository = m_repository;
    const QString status
        = config.isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    try {
        co_await repository->setSalaryConfigStatus(config.id, status);
    } catch (...) {
        if (self)
            showSnack(this, mapError(std::current_exception()).message());
        co_return;
    }
    if (self)
        co_await loadConfigs();
}

QCoro::Task<void> EmployeeFormPage::deleteConfig(SalaryConfig config)
{
    QPointer<EmployeeFormPage> self(this);
    const std::shared_ptr<EmployeesRepository> repository = m_repository;
    const QString title = QStringLiteral("Excluir configuração salarial");
    const QString message
        = QStringLiteral("A configuração será excluída e a renovação automática para o período "
                         "para de ser gerada. As contas a pagar já criadas a partir dela "
                         "permanecem no financeiro.\n\nEsta ação não pode ser desfeita.");
    // The employee name currently typed in the form is passed to the confirmation dialog with the
    // title and message.
    const QString name = m_name->text().trimmed();
    const bool confirmed = co_await showConfirmDelete(this, title, message, name);
    // Stops if the page is gone or the deletion was not confirmed.
    if (!self || !confirmed)
        co_return;
    try {
        co_await repository->deleteSalaryConfig(config.id);
    } catch (...) {
        if (self)
            showSnack(this, mapError(std::current_exception()).message());
        co_return;
    }
    // Checked again because the page can close while the delete call runs.
    if (!self)
        co_return;
    showSnack(this, QStringLiteral("Configuração salarial excluída."));
    co_await loadConfigs();
}
