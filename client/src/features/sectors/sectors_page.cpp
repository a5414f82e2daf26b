/*
 * Fills a register screen with two sections, product sectors and withdrawal sectors, backed by one
 * SectorsRepository that is shared with each pending operation. load reads both tables together
 * and, on success, rebuilds each section's rows with edit, status and delete buttons. Adding and
 * editing ask for a name in a dialog, and deleting asks for confirmation. Each write then goes
 * through the base screen's write cycle, which reloads afterwards. Every coroutine that awaits a
 * dialog checks a QPointer to the page before using it again.
 */
#include "features/sectors/sectors_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/sectors/data/sectors_repository.h"
#include "features/sectors/register_section.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// "Novo setor de produto" and its siblings: one autofocused name field. The trimmed name, or
// none when the dialog was left without saving.
QCoro::Task<std::optional<QString>> askSectorName(QWidget *context, QString title, QString name)
{
    // Cancelar ends the dialog with an invalid QVariant, which the check below turns into no name.
    auto *dialog = new MaterialDialog(context, title);
    auto *field = new TextField(QStringLiteral("Nome"));
    field->lineEdit()->setMaxLength(80);
    field->setText(name);
    dialog->setContent(field);
    dialog->setPanelWidth(400);
    dialog->addAction(QStringLiteral("Cancelar"), QVariant());
    MaterialButton *save = dialog->addButton(QStringLiteral("Salvar"));
    // Salvar ends the dialog with the trimmed text, so an all-blank entry comes back as an empty
    // string rather than as none. Callers treat the empty string like a cancel.
    QObject::connect(save, &MaterialButton::clicked, dialog,
                     [dialog, field] { dialog->done(field->text().trimmed()); });
    // Enter in the field clicks Salvar and takes the same path.
    QObject::connect(field, &TextField::returnPressed, save, &MaterialButton::click);
    // The focus call is deferred to the event loop, so focus lands once the dialog is up.
    // qOverload selects the no-argument setFocus.
    QTimer::singleShot(0, field->lineEdit(), qOverload<>(&QWidget::setFocus));
    const QVariant result = co_await dialog->open();
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

using Lists = std::pair<QList<Sector>, QList<Sector>>;

// The product sectors and the withdrawal sectors. Both reads run at once; each is awaited, so
// neither outlives the page's interest, and the first failure is the one told.
QCoro::Task<Lists> readBoth(std::shared_ptr<SectorsRepository> repository)
{
    // QCoro tasks start when they are created, so both requests are already under way before the
    // first co_await.
    QCoro::Task<QList<Sector>> productsRead = repository->list(true);
    QCoro::Task<QList<Sector>> withdrawalsRead = repository->list(false);
    Lists lists;
    std::exception_ptr failure;
    try {
        // A failure of the first read is held, not thrown, so the second task is still awaited
        // before leaving.
        lists.first = co_await productsRead;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        lists.second = co_await withdrawalsRead;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return lists;
}

} // namespace

SectorsPage::SectorsPage(QString title, SessionProvider &session,
                         std::shared_ptr<SectorsRepository> repository, QWidget *parent)
    : RegisterScreen(title, parent)
    , m_session(session)
    , m_repository(repository ? std::move(repository) : std::make_shared<SectorsRepository>())
{
    m_products = new RegisterSection(QStringLiteral("Setores de produto"),
                                     QStringLiteral("Classificam os produtos no catálogo"), true);
    m_withdrawals = new RegisterSection(QStringLiteral("Setores de retirada"),
                                        QStringLiteral("Classificam as saídas/retiradas"), true);
    addSection(m_products);
    addSection(m_withdrawals);
    connect(m_products, &RegisterSection::addClicked, this, [this] { add(true); });
    connect(m_withdrawals, &RegisterSection::addClicked, this, [this] { add(false); });
    // The constructor starts the first read, and its task is not awaited here.
    load();
}

RegisterSection *SectorsPage::section(bool productSector) const
{
    return productSector ? m_products : m_withdrawals;
}

QCoro::Task<void> SectorsPage::load()
{
    QPointer<SectorsPage> self(this);
    // The local copy keeps the repository alive through the read even if the page is destroyed
    // meanwhile.
    const std::shared_ptr<SectorsRepository> repository = m_repository;
    showLoading();

    Lists lists;
    const PageLoad::Outcome outcome = co_await loads().run(readBoth(repository), repository, lists);
    // self is checked first because the page may be gone after the await. rowsCame then deals with
    // failed and stale outcomes, returning before lists is used.
    if (!self || !rowsCame(outcome))
        co_return;
    showSectors(lists.first, lists.second);
    showSections();
}

void SectorsPage::showSectors(const QList<Sector> &products, const QList<Sector> &withdrawals)
{
    QList<QWidget *> productRows;
    for (const Sector &sector : products)
        productRows << makeRow(sector);
    m_products->setRows(productRows, QStringLiteral("Nenhum setor de produto cadastrado."));
    QList<QWidget *> withdrawalRows;
    for (const Sector &sector : withdrawals)
        withdrawalRows << makeRow(sector);
    m_withdrawals->setRows(withdrawalRows, QStringLiteral("Nenhum setor de retirada cadastrado."));
}

QWidget *SectorsPage::makeRow(const Sector &sector)
{
    auto *row = new ListRow(sector.name);
    QLabel *inactive = nullptr;
    // An inactive sector gets a red "Inativo" label placed before its action buttons. An active
    // one passes null, so no leading widget appears.
    if (!sector.isActive()) {
        inactive
            = makeTextLabel(QStringLiteral("Inativo"), TextStyle::LabelMedium, AppColors::error);
        inactive->setContentsMargins(0, 0, 8, 0);
    }
    row->setTrailingWidget(
        RegisterSection::makeRowActions(sector.isActive(),
                                        {.edit = [this, sector] { edit(sector); },
                                         .toggleStatus = [this, sector] { toggleStatus(sector); },
                                         .remove =
                                             [this, sector] {
                                                 remove(sector);
                                             }},
                                        inactive));
    return row;
}

QCoro::Task<void> SectorsPage::add(bool productSector)
{
    QPointer<SectorsPage> self(this);
    const QString title = productSector ? QStringLiteral("Novo setor de produto")
                                        : QStringLiteral("Novo setor de retirada");
    const std::optional<QString> name = co_await askSectorName(this, title, QString());
    // An empty name, from a blank or all-space entry, counts as a cancel and writes nothing.
    if (!self || !name || name->isEmpty())
        co_return;
    // Without a session context there is no organization to create the sector in.
    if (!m_session.context())
        co_return;
    // The organization is read from the session context at the moment of saving, after the
    // non-null check above.
    co_await write(
        m_repository->create(productSector, *name, m_session.context()->organizationId()),
        m_repository);
}

QCoro::Task<void> SectorsPage::edit(Sector sector)
{
    QPointer<SectorsPage> self(this);
    const std::optional<QString> name
        = co_await askSectorName(this, QStringLiteral("Editar setor"), sector.name);
    if (!self || !name || name->isEmpty())
        co_return;
    // The current status is sent unchanged, because update always writes both the name and the
    // status.
    co_await write(m_repository->update(sector.id, sector.isProductSector, *name, sector.status),
                   m_repository);
}

QCoro::Task<void> SectorsPage::toggleStatus(Sector sector)
{
    // The status flips with no dialog, and the stored name is sent back as it is.
    const QString status
        = sector.isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    co_await write(m_repository->update(sector.id, sector.isProductSector, sector.name, status),
                   m_repository);
}

QCoro::Task<void> SectorsPage::remove(Sector sector)
{
    QPointer<SectorsPage> self(this);
    // Only product sectors get the extra warning about products left without a sector.
    const QString message
        = sector.isProductSector
              ? QStringLiteral("Produtos deste setor ficarão sem setor. Esta ação não pode ser "
                               "desfeita.")
              : QStringLiteral("Esta ação não pode ser desfeita.");
    const bool confirmed
        = co_await AlertDialog::confirm(this, QStringLiteral("Excluir \"%1\"?").arg(sector.name),
                                        message, QStringLiteral("Excluir"), true);
    // Nothing is written if the page went away while the dialog was open or if the user declined.
    if (!self || !confirmed)
        co_return;
    co_await write(m_repository->remove(sector.id, sector.isProductSector), m_repository);
}
