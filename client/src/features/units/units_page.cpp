/*
 * Builds the units screen from two sections. The first holds the organization's own units, each
 * with edit, status and delete actions; the second holds standard units, shown with a lock and no
 * actions. load fetches every unit and showUnits splits them by isSystem. The row actions ask
 * through a dialog where needed, then hand the repository call to write. Coroutines that await a
 * dialog or a load keep a QPointer to the page and stop if the page was destroyed meanwhile.
 */
#include "features/units/units_page.h"

#include "app/theme/app_colors.h"
#include "features/sectors/register_section.h"
#include "features/units/data/units_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Trimmed values from the dialog. symbol is empty when the field was left blank, and the
// repository then stores it as null.
struct UnitInput
{
    QString name;
    QString symbol;
    bool allowsDecimal = false;
};

// "Nova unidade" / "Editar unidade". "Salvar" closes only with a name; none when the dialog
// was left without saving.
QCoro::Task<std::optional<UnitInput>> askUnit(QWidget *context, std::optional<Unit> unit)
{
    // Passing a unit selects the edit title and fills the fields below with its current values.
    auto *dialog = new MaterialDialog(context, unit ? QStringLiteral("Editar unidade")
                                                    : QStringLiteral("Nova unidade"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *name = new TextField(QStringLiteral("Nome *"));
    // The line edits enforce the caps of 40 characters for the name and 10 for the symbol as the
    // user types.
    name->lineEdit()->setMaxLength(40);
    auto *symbol = new TextField(QStringLiteral("Símbolo (ex.: kg)"));
    symbol->lineEdit()->setMaxLength(10);
    auto *decimal = new MaterialSwitch(QStringLiteral("Permite valores decimais"));
    decimal->setCheckable(true);
    if (unit) {
        name->setText(unit->name);
        symbol->setText(unit->symbol.value_or(QString()));
        decimal->setChecked(unit->allowsDecimal);
    }
    layout->addWidget(name);
    layout->addWidget(symbol);
    layout->addWidget(decimal);
    dialog->setContent(content);
    dialog->setPanelWidth(400);
    // Cancelar closes with an invalid QVariant, which is how the code below tells leaving apart
    // from saving.
    dialog->addAction(QStringLiteral("Cancelar"), QVariant());
    MaterialButton *save = dialog->addButton(QStringLiteral("Salvar"));
    QObject::connect(save, &MaterialButton::clicked, dialog, [dialog, name, symbol, decimal] {
        // An empty or whitespace-only name keeps the dialog open instead of closing it with an
        // unusable result.
        if (name->text().trimmed().isEmpty())
            return;
        dialog->done(QVariantMap{{QStringLiteral("name"), name->text().trimmed()},
                                 {QStringLiteral("symbol"), symbol->text().trimmed()},
                                 {QStringLiteral("decimal"), decimal->isChecked()}});
    });
    // Deferred until the event loop runs again, which happens after open() below has started, so
    // the focus request comes after the dialog is shown.
    QTimer::singleShot(0, name->lineEdit(), qOverload<>(&QWidget::setFocus));
    const QVariant result = co_await dialog->open();
    // Any close without a valid result, such as Cancelar, yields nothing.
    if (!result.isValid())
        co_return std::nullopt;
    const QVariantMap values = result.toMap();
    co_return UnitInput{values.value(QStringLiteral("name")).toString(),
                        values.value(QStringLiteral("symbol")).toString(),
                        values.value(QStringLiteral("decimal")).toBool()};
}

} // namespace

// A null repository is replaced by a default-built one, so m_repository is never null once
// construction ends.
UnitsPage::UnitsPage(QString title, SessionProvider &session,
                     std::shared_ptr<UnitsRepository> repository, QWidget *parent)
    : RegisterScreen(title, parent)
    , m_session(session)
    , m_repository(repository ? std::move(repository) : std::make_shared<UnitsRepository>())
{
    // Only the own section's add signal is connected below; the standard section gets no add
    // handler.
    m_own = new RegisterSection(QStringLiteral("Unidades da organização"),
                                QStringLiteral("Criadas pela sua equipe"), true);
    m_standard = new RegisterSection(
        QStringLiteral("Unidades padrão"),
        QStringLiteral("Disponíveis para todas as organizações e somente leitura."), false);
    addSection(m_own);
    addSection(m_standard);
    connect(m_own, &RegisterSection::addClicked, this, [this] { add(); });
    // Loading starts from the constructor, so the page fetches its rows as soon as it is built.
    load();
}

QString UnitsPage::rowSubtitle(const Unit &unit)
{
    QString subtitle = unit.allowsDecimal ? QStringLiteral("Permite decimal")
                                          : QStringLiteral("Somente inteiro");
    // An inactive integer-only unit gives "Somente inteiro • Inativa".
    if (!unit.isActive())
        subtitle += QStringLiteral(" • Inativa");
    return subtitle;
}

QCoro::Task<void> UnitsPage::load()
{
    QPointer<UnitsPage> self(this);
    // A local copy of the shared_ptr keeps the repository alive across the await even if the page
    // is destroyed; self then tells whether the page still exists.
    const std::shared_ptr<UnitsRepository> repository = m_repository;
    showLoading();
    QList<Unit> units;
    const PageLoad::Outcome outcome = co_await loads().run(repository->list(), repository, units);
    // Nothing is drawn when the page was destroyed while waiting or when rowsCame reports that no
    // rows arrived.
    if (!self || !rowsCame(outcome))
        co_return;
    showUnits(units);
    showSections();
}

void UnitsPage::showUnits(const QList<Unit> &units)
{
    QList<QWidget *> own;
    QList<QWidget *> standard;
    for (const Unit &unit : units) {
        if (unit.isSystem) {
            // Standard units are the backend's: a lock, and no actions.
            auto *row = new ListRow(unit.label(), rowSubtitle(unit));
            row->setLeadingIconName(QStringLiteral("lock"));
            standard << row;
        } else {
            own << makeRow(unit);
        }
    }
    // The own section gets a placeholder text for an empty list; the standard section gets an
    // empty string.
    m_own->setRows(own, QStringLiteral("Nenhuma unidade personalizada."));
    m_standard->setRows(standard, QString());
}

QWidget *UnitsPage::makeRow(const Unit &unit)
{
    auto *row = new ListRow(unit.label(), rowSubtitle(unit));
    // Each action lambda captures the unit by value, so it acts on the unit as it was when this
    // row was built.
    row->setTrailingWidget(RegisterSection::makeRowActions(
        unit.isActive(), {.edit = [this, unit] { edit(unit); },
                          .toggleStatus = [this, unit] { toggleStatus(unit); },
                          .remove =
                              [this, unit] {
                                  remove(unit);
                              }}));
    return row;
}

QCoro::Task<void> UnitsPage::add()
{
    QPointer<UnitsPage> self(this);
    // Passing no unit opens the empty dialog for a new unit.
    const std::optional<UnitInput> input = co_await askUnit(this, std::nullopt);
    // Without a session context there is no organization to create the unit in.
    if (!self || !input || !m_session.context())
        co_return;
    // The organization id is read from the session when saving, after the dialog has closed.
    co_await write(m_repository->create(input->allowsDecimal, input->name,
                                        m_session.context()->organizationId(), input->symbol),
                   m_repository);
}

QCoro::Task<void> UnitsPage::edit(Unit unit)
{
    QPointer<UnitsPage> self(this);
    const std::optional<UnitInput> input = co_await askUnit(this, unit);
    if (!self || !input)
        co_return;
    // The unit's current status is sent back unchanged, because the dialog does not edit status.
    co_await write(m_repository->update(input->allowsDecimal, unit.id, input->name, unit.status,
                                        input->symbol),
                   m_repository);
}

QCoro::Task<void> UnitsPage::toggleStatus(Unit unit)
{
    // An active unit becomes "inactive", and any other status becomes "active".
    const QString status = unit.isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    // Name, symbol and decimal flag are sent as stored, so only the status changes. No
    // confirmation is asked, and nothing is awaited before the page's members are used.
    co_await write(
        m_repository->update(unit.allowsDecimal, unit.id, unit.name, status, unit.symbol),
        m_repository);
}

QCoro::Task<void> UnitsPage::remove(Unit unit)
{
    QPointer<UnitsPage> self(this);
    // Deletion waits for the user's answer in a confirmation dialog.
    const bool confirmed = co_await AlertDialog::confirm(
        this, QStringLiteral("Excluir \"%1\"?").arg(unit.name),
        QStringLiteral("Não é possível excluir se estiver em uso por produtos. Esta ação não pode "
                       "ser desfeita."),
        QStringLiteral("Excluir"), true);
    if (!self || !confirmed)
        co_return;
    // The delete is sent only after confirmation, and only while the page still exists.
    co_await write(m_repository->remove(unit.id), m_repository);
}
