/*
 * Drives the sector and unit registers end to end against the test backend. Repository writes are
 * read back through list, backend refusals are read through failureOf, and the sectors and units
 * pages are driven by clicks in a window built by host. initTestCase creates three accounts: an
 * owner, a second owner in its own organization, and a member of the owner's organization holding
 * only register_sales. It also keeps an owner session in m_session, which the repository calls in
 * most cases act under. Cases that act as another account reset m_session first and restore it
 * before they finish. Backend rows persist from case to case, so later cases use timestamped names
 * or check only for the rows they made.
 */
#include "features/sectors/data/sectors_repository.h"
#include "features/sectors/register_section.h"
#include "features/sectors/sectors_page.h"
#include "features/units/data/units_repository.h"
#include "features/units/units_page.h"
#include "shared/errors/backend_error.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/failure_of.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

using testsupport::buttonNamed;
using testsupport::iconButtonNamed;
using testsupport::failureOf;
using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Password given to every account created here and to every sign-in.
const QString password = QStringLiteral("senha-certa-1");
// Text failureOf yields for a permission refusal. The sectors page also shows it as its load error
// when FailingOnceSectors throws its permission error.
const QString refused = QStringLiteral("Você não tem permissão para esta operação.");

// Row titles of a section, in row order; every row is cast to ListRow, so the section must hold
// nothing else.
QStringList rowTitles(const RegisterSection *section)
{
    QStringList titles;
    for (const QWidget *row : section->rows())
        titles << qobject_cast<const ListRow *>(row)->title();
    return titles;
}

// First sector whose name matches exactly, or nullopt. The match is exact, so finding a trimmed
// name proves that create or update trimmed it.
std::optional<Sector> sectorNamed(const QList<Sector> &sectors, const QString &name)
{
    for (const Sector &sector : sectors) {
        if (sector.name == name)
            return sector;
    }
    return std::nullopt;
}

// Same exact-name lookup as sectorNamed, over units.
std::optional<Unit> unitNamed(const QList<Unit> &units, const QString &name)
{
    for (const Unit &unit : units) {
        if (unit.name == name)
            return unit;
    }
    return std::nullopt;
}

// Fails its first read of each kind, as a backend that refused or timed out, then answers.
class FailingOnceSectors : public SectorsRepository
{
public:
    // Counts every call to list, of either kind; it is mutable because list is const.
    mutable int reads = 0;

    // Calls one and two throw the permission BackendError whatever productSector is. From the
    // third call on, list returns one sector "Açougue" with id s1 and the requested kind, so after
    // a retry both sections show that same row.
    QCoro::Task<QList<Sector>> list(bool productSector) const override
    {
        // Pre-increment makes reads 1, then 2, on the failing calls, and 3 on the first one that
        // answers.
        if (++reads <= 2)
            throw BackendError(QStringLiteral("ERR_PERMISSION_DENIED"), QStringLiteral("P0001"));
        Sector sector;
        sector.id = QStringLiteral("s1");
        sector.name = QStringLiteral("Açougue");
        sector.isProductSector = productSector;
        co_return QList<Sector>{sector};
    }
};

} // namespace

// Sectors and units against the real backend: the repositories' writes and the backend's
// refusals, and both screens driven through their widgets.
class RegistersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sectorLifecycle_data();
    void sectorLifecycle();
    void productSectorDeletionUnlinksItsProducts();
    void blankUnitSymbolIsStoredAsNull();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void sectorsPageAddsThroughItsDialog();
    void unitsPageOfANewOrganization();
    void unitInUseIsRefusedInASnackBar();
    void failedLoadOffersARetry();
    void renderPictures();

private:
    // Puts a page in a fresh 640×720 window owned by m_window and returns that window.
    QWidget *host(QWidget *page);

    // Directory passed to every createAccount; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_sessions;
    QString m_owner;
    QString m_otherOwner;
    QString m_member;
    QString m_organizationId;
    // Owner session shared by the cases; it is null only while a case acts as another account.
    std::unique_ptr<SignedInSession> m_session;
    // Window built by host; cleanup drops it after each case, and the page goes with it.
    std::unique_ptr<QWidget> m_window;
};

void RegistersTest::initTestCase()
{
    // createAccount needs this directory, so nothing runs without it.
    QVERIFY(m_sessions.isValid());
    // Selected before any account is created, so every account lives on the test backend.
    testsupport::useTestBackend();
    const QString directory = m_sessions.path();
    m_owner = testsupport::createAccount(directory, QStringLiteral("setores"), password);
    m_otherOwner = testsupport::createAccount(directory, QStringLiteral("vizinha"), password);
    {
        // Scoped sign-in that only reads the owner's organization id; it ends before the member
        // account is created.
        SignedInSession owner(m_owner, password);
        m_organizationId = owner.organizationId();
    }
    // The member joins this organization, so an empty id would put the member nowhere.
    QVERIFY(!m_organizationId.isEmpty());
    // Sells, but manages neither sectors nor units nor products.
    m_member = testsupport::createAccount(directory, QStringLiteral("vendedor"), password,
                                          {.joinOrganizationId = m_organizationId,
                                           .permissions = {QStringLiteral("register_sales")}});
    // Owner sign-in that the cases rely on from here on.
    m_session = std::make_unique<SignedInSession>(m_owner, password);
}

void RegistersTest::cleanup()
{
    // The page was reparented into the window by host's layout, so this deletes the page and any
    // dialog over it.
    m_window.reset();
}

void RegistersTest::sectorLifecycle_data()
{
    // Each row runs the whole lifecycle for one kind of sector.
    QTest::addColumn<bool>("productSector");
    QTest::newRow("product sector") << true;
    QTest::newRow("withdrawal sector") << false;
}

void RegistersTest::sectorLifecycle()
{
    QFETCH(bool, productSector);
    SectorsRepository sectors;
    // A different name per kind, so one row never finds the sector the other row made.
    const QString name = productSector ? QStringLiteral("Bebidas") : QStringLiteral("Cozinha");
    // Name padded with two spaces each side; the exact-name lookup below only passes if create
    // trims.
    runTask(sectors.create(productSector, QStringLiteral("  ") + name + QStringLiteral("  "),
                           m_organizationId));
    std::optional<Sector> created = sectorNamed(runTask(sectors.list(productSector)), name);
    QVERIFY(created);
    QVERIFY(created->isActive());
    QCOMPARE(created->isProductSector, productSector);
    // Each kind lives in its own table.
    QVERIFY(!sectorNamed(runTask(sectors.list(!productSector)), name));

    // The first update sends a trailing space with "active" and the second sends the trimmed name
    // with "inactive". Reading back the trimmed name with the same id then checks trimming, the
    // status change, and that update kept the row instead of recreating it.
    runTask(sectors.update(created->id, productSector, name + QStringLiteral(" geladas "),
                           QStringLiteral("active")));
    runTask(sectors.update(created->id, productSector, name + QStringLiteral(" geladas"),
                           QStringLiteral("inactive")));
    const std::optional<Sector> renamed
        = sectorNamed(runTask(sectors.list(productSector)), name + QStringLiteral(" geladas"));
    QVERIFY(renamed);
    QCOMPARE(renamed->id, created->id);
    QVERIFY(!renamed->isActive());

    // remove takes the kind as well, since each kind has its own table.
    runTask(sectors.remove(created->id, productSector));
    QVERIFY(!sectorNamed(runTask(sectors.list(productSector)), name + QStringLiteral(" geladas")));
}

void RegistersTest::productSectorDeletionUnlinksItsProducts()
{
    SectorsRepository sectors;
    runTask(sectors.create(true, QStringLiteral("Frios"), m_organizationId));
    // Dereferenced without a check; the sector was created just above.
    const Sector sector = *sectorNamed(runTask(sectors.list(true)), QStringLiteral("Frios"));
    // The product is inserted straight into the table with SQL, with a fixed unit id and a link to
    // this sector, so no product code is involved.
    const auto product = vendimo::test::sql(
        "insert into public.products (organization_id, name, unit_id, sector_id, sale_price) "
        "values ($1, 'Queijo minas', '00000000-0000-4000-8000-000000000002', $2, 0) returning id",
        {testsupport::text(m_organizationId), testsupport::text(sector.id)});
    // First column of the first returned row, that is the new product's id.
    const std::string productId = product.at(0).at(0).value();

    runTask(sectors.remove(sector.id, true));
    // A text-format boolean from Postgres reads "t" or "f". So "t" below means the product row
    // still exists and its sector link was cleared by the removal.
    const auto after = vendimo::test::sql(
        "select sector_id is null from public.products where id = $1", {productId});
    QCOMPARE(QString::fromStdString(after.at(0).at(0).value()), QStringLiteral("t"));
}

void RegistersTest::blankUnitSymbolIsStoredAsNull()
{
    UnitsRepository units;
    // Leading flag false, a padded name and a symbol of spaces only. The checks expect the name
    // trimmed to "Fardo" and the blank symbol stored as no symbol at all.
    runTask(
        units.create(false, QStringLiteral(" Fardo "), m_organizationId, QStringLiteral("   ")));
    std::optional<Unit> unit = unitNamed(runTask(units.list()), QStringLiteral("Fardo"));
    QVERIFY(unit);
    QVERIFY(!unit->symbol);
    // Units created by an organization are not system units.
    QVERIFY(!unit->isSystem);

    // The same unit updated with the flag set and a padded symbol. Below, the symbol reads back
    // trimmed to "fd" and allowsDecimal reads true, so the leading flag is what reaches
    // allowsDecimal.
    runTask(units.update(true, unit->id, QStringLiteral("Fardo"), QStringLiteral("active"),
                         QStringLiteral(" fd ")));
    unit = unitNamed(runTask(units.list()), QStringLiteral("Fardo"));
    QCOMPARE(unit->symbol, QStringLiteral("fd"));
    QVERIFY(unit->allowsDecimal);
    // Passing nullopt clears a symbol that was set before.
    runTask(units.update(true, unit->id, QStringLiteral("Fardo"), QStringLiteral("active"),
                         std::nullopt));
    QVERIFY(!unitNamed(runTask(units.list()), QStringLiteral("Fardo"))->symbol);
    runTask(units.remove(unit->id));
}

void RegistersTest::refusedWritesChangeNothing_data()
{
    // Columns: who writes ("member", "other" or "owner") and which write is tried.
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("write");
    QTest::newRow("member inserts a sector") << "member"
                                             << "sector insert";
    QTest::newRow("member renames a sector") << "member"
                                             << "sector update";
    QTest::newRow("member inserts a unit") << "member"
                                           << "unit insert";
    QTest::newRow("member renames a unit") << "member"
                                           << "unit update";
    QTest::newRow("other organization renames a sector") << "other"
                                                         << "sector update";
    QTest::newRow("other organization renames a unit") << "other"
                                                       << "unit update";
    // The owner is refused too here, because this write targets a fixed unit id instead of a unit
    // the organization created.
    QTest::newRow("owner renames a standard unit") << "owner"
                                                   << "system unit update";
}

void RegistersTest::refusedWritesChangeNothing()
{
    QFETCH(QString, who);
    QFETCH(QString, write);
    // Millisecond timestamp so each row's sector, unit and attempted rename have names no other
    // row or earlier run shares.
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString sectorName = QStringLiteral("Padaria ") + tag;
    const QString unitName = QStringLiteral("Bandeja ") + tag;
    // Made as the owner through m_session, before any switch of account.
    runTask(SectorsRepository().create(true, sectorName, m_organizationId));
    runTask(UnitsRepository().create(false, unitName, m_organizationId, QStringLiteral("bd")));
    const Sector sector = *sectorNamed(runTask(SectorsRepository().list(true)), sectorName);
    const Unit unit = *unitNamed(runTask(UnitsRepository().list()), unitName);

    QString failure;
    {
        // Stays null for the owner row, so that write goes through m_session.
        std::unique_ptr<SignedInSession> writer;
        if (who != QLatin1String("owner")) {
            // Ends the owner session before the other sign-in, so the write below is made only as
            // the member or the other owner.
            m_session.reset();
            // The member belongs to the organization but lacks sector and unit permissions; the
            // other owner belongs to a different organization.
            writer = std::make_unique<SignedInSession>(
                who == QLatin1String("member") ? m_member : m_otherOwner, password);
        }
        const QString renamed = QStringLiteral("Renomeado ") + tag;
        // One branch per write column value; the final else serves "system unit update" with its
        // fixed unit id.
        if (write == QLatin1String("sector insert"))
            failure = failureOf(SectorsRepository().create(true, renamed, m_organizationId));
        else if (write == QLatin1String("sector update"))
            failure = failureOf(
                SectorsRepository().update(sector.id, true, renamed, QStringLiteral("active")));
        else if (write == QLatin1String("unit insert"))
            failure = failureOf(
                UnitsRepository().create(false, renamed, m_organizationId, std::nullopt));
        else if (write == QLatin1String("unit update"))
            failure = failureOf(UnitsRepository().update(false, unit.id, renamed,
                                                         QStringLiteral("active"), std::nullopt));
        else
            failure = failureOf(UnitsRepository().update(
                false, QStringLiteral("00000000-0000-4000-8000-000000000001"), renamed,
                QStringLiteral("active"), std::nullopt));
    }
    // Signs the owner back in only for rows that reset it. At this point writer has already been
    // destroyed with its block.
    if (!m_session)
        m_session = std::make_unique<SignedInSession>(m_owner, password);
    // Every row expects the same permission message, the owner's row included.
    QCOMPARE(failure, refused);

    // Read back as the owner: nothing was renamed or added.
    const QList<Sector> sectors = runTask(SectorsRepository().list(true));
    QVERIFY(sectorNamed(sectors, sectorName));
    QVERIFY(!sectorNamed(sectors, QStringLiteral("Renomeado ") + tag));
    const QList<Unit> units = runTask(UnitsRepository().list());
    QVERIFY(unitNamed(units, unitName));
    // The "Unidade" unit must still be listed under that name after every row.
    QVERIFY(unitNamed(units, QStringLiteral("Unidade")));
    QVERIFY(!unitNamed(units, QStringLiteral("Renomeado ") + tag));
}

QWidget *RegistersTest::host(QWidget *page)
{
    // Replacing m_window deletes the previous window and the page it held.
    m_window = std::make_unique<QWidget>();
    m_window->resize(640, 720);
    // The layout reparents the page into the window, so the window owns the page.
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // Shown so that visibility checks, such as the load error's, and mouse clicks act on a visible
    // window.
    m_window->show();
    return m_window.get();
}

void RegistersTest::sectorsPageAddsThroughItsDialog()
{
    auto *page = new SectorsPage(QStringLiteral("Setores"), m_session->provider());
    QWidget *window = host(page);
    // Waits up to 10 s for the first load from the backend.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);

    // section(false) is the withdrawal section, as the dialog title checked below confirms.
    QTest::mouseClick(page->section(false)->addButton(), Qt::LeftButton);
    MaterialDialog *dialog = nullptr;
    // Polls until the topmost overlay is a MaterialDialog; the doubled parentheses mark the
    // assignment inside the condition.
    QTRY_VERIFY((dialog = qobject_cast<MaterialDialog *>(ModalOverlay::topmost(window))));
    QCOMPARE(dialog->title(), QStringLiteral("Novo setor de retirada"));
    auto *field = dialog->findChild<TextField *>();
    QCOMPARE(field->label(), QStringLiteral("Nome"));
    QCOMPARE(field->lineEdit()->maxLength(), 80);
    // Padded on purpose; the row title is compared trimmed.
    field->setText(QStringLiteral("  Limpeza e higiene "));
    // Spy set before the click so no emission is missed; each finished action adds one, so the
    // count is 1 after saving and 2 after deactivating.
    QSignalSpy finished(page, &SectorsPage::actionFinished);
    QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Salvar")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QVERIFY(rowTitles(page->section(false)).contains(QStringLiteral("Limpeza e higiene")));

    // Deactivating through the row's button marks it "Inativo" and offers "Ativar".
    auto rowOf = [page](const QString &title) -> ListRow * {
        for (QWidget *row : page->section(false)->rows()) {
            auto *listRow = qobject_cast<ListRow *>(row);
            if (listRow->title() == title)
                return listRow;
        }
        return nullptr;
    };
    ListRow *row = rowOf(QStringLiteral("Limpeza e higiene"));
    QVERIFY(row);
    IconButton *deactivate = iconButtonNamed(row, QStringLiteral("Inativar"));
    QVERIFY(deactivate);
    QTest::mouseClick(deactivate, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    row = rowOf(QStringLiteral("Limpeza e higiene"));
    // Tooltips in child order; after deactivation the middle button offers "Ativar".
    QStringList tips;
    for (IconButton *button : row->findChildren<IconButton *>())
        tips << button->toolTip();
    QCOMPARE(tips, (QStringList{QStringLiteral("Editar"), QStringLiteral("Ativar"),
                                QStringLiteral("Excluir")}));
    // Passes if any label in the row reads "Inativo".
    bool inactiveShown = false;
    for (QLabel *label : row->findChildren<QLabel *>())
        inactiveShown = inactiveShown || label->text() == QStringLiteral("Inativo");
    QVERIFY(inactiveShown);
}

void RegistersTest::unitsPageOfANewOrganization()
{
    // The owner session ends before the second owner signs in, and it is restored at the end.
    m_session.reset();
    {
        // A new organization has no custom units, so its own section shows the empty text, while
        // the standard units are listed as name and symbol in name order.
        SignedInSession other(m_otherOwner, password);
        auto *page = new UnitsPage(QStringLiteral("Unidades"), other.provider());
        host(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QCOMPARE(page->ownSection()->emptyText(), QStringLiteral("Nenhuma unidade personalizada."));
        QVERIFY(page->ownSection()->addButton());
        QCOMPARE(rowTitles(page->standardSection()),
                 (QStringList{"Caixa (cx)", "Grama (g)", "Litro (L)", "Metro (m)", "Mililitro (ml)",
                              "Pacote (pct)", "Quilograma (kg)", "Unidade (un)"}));
        // The standard section has no add button and no row buttons, so standard units cannot be
        // changed from this page.
        QVERIFY(!page->standardSection()->addButton());
        for (QWidget *row : page->standardSection()->rows())
            QVERIFY(row->findChildren<IconButton *>().isEmpty());
        // The window, and so the page, is destroyed while other, whose provider the page was
        // given, still exists.
        m_window.reset();
    }
    // Owner restored for the cases that follow.
    m_session = std::make_unique<SignedInSession>(m_owner, password);
}

void RegistersTest::unitInUseIsRefusedInASnackBar()
{
    // Creates the unit "Saco", then links a product to it with direct SQL, which puts the unit in
    // use.
    runTask(UnitsRepository().create(false, QStringLiteral("Saco"), m_organizationId,
                                     QStringLiteral("sc")));
    const Unit bag = *unitNamed(runTask(UnitsRepository().list()), QStringLiteral("Saco"));
    vendimo::test::sql("insert into public.products (organization_id, name, unit_id, sale_price) "
                       "values ($1, 'Farinha 5 kg', $2, 0)",
                       {testsupport::text(m_organizationId), testsupport::text(bag.id)});
    auto *page = new UnitsPage(QStringLiteral("Unidades"), m_session->provider());
    QWidget *window = host(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
    ListRow *row = nullptr;
    // Titles join name and symbol; if several rows matched, the last one would be kept.
    for (QWidget *candidate : page->ownSection()->rows()) {
        if (qobject_cast<ListRow *>(candidate)->title() == QStringLiteral("Saco (sc)"))
            row = qobject_cast<ListRow *>(candidate);
    }
    QVERIFY(row);
    IconButton *remove = iconButtonNamed(row, QStringLiteral("Excluir"));
    QVERIFY(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    MaterialDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = qobject_cast<MaterialDialog *>(ModalOverlay::topmost(window))));
    // Deleting asks for confirmation with the unit's name in the title.
    QCOMPARE(dialog->title(), QStringLiteral("Excluir \"Saco\"?"));
    QSignalSpy finished(page, &UnitsPage::actionFinished);
    QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Excluir")), Qt::LeftButton);
    // actionFinished fires even though the backend refuses the delete.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // The refusal reaches the user as a shown message, and the unit is still listed afterwards.
    QCOMPARE(testsupport::shownMessage(window),
             QStringLiteral("Unidade em uso por produtos. Inative-a em vez de excluir."));
    QVERIFY(unitNamed(runTask(UnitsRepository().list()), QStringLiteral("Saco")));
}

void RegistersTest::failedLoadOffersARetry()
{
    // Injected in place of the page's default repository, so the first load fails without touching
    // the backend.
    auto repository = std::make_shared<FailingOnceSectors>();
    auto *page = new SectorsPage(QStringLiteral("Setores"), m_session->provider(), repository);
    host(page);
    // The first load makes the two failing calls and ends in the load error view.
    QTRY_VERIFY(!page->isLoading());
    QVERIFY(page->loadError()->isVisible());
    QCOMPARE(page->loadError()->message(), refused);

    // Retry reloads, and calls three and four answer, so both sections fill and the error view
    // hides.
    QTest::mouseClick(page->loadError()->retryButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->isLoading());
    QVERIFY(!page->loadError()->isVisible());
    QCOMPARE(rowTitles(page->section(true)), QStringList{QStringLiteral("Açougue")});
    QCOMPARE(rowTitles(page->section(false)), QStringList{QStringLiteral("Açougue")});
}

void RegistersTest::renderPictures()
{
    // Sample data for the pictures: two product sectors, one withdrawal sector, with "Mercearia"
    // made inactive.
    SectorsRepository sectors;
    for (const QString &name : {QStringLiteral("Hortifrúti"), QStringLiteral("Mercearia")})
        runTask(sectors.create(true, name, m_organizationId));
    runTask(sectors.create(false, QStringLiteral("Uso interno"), m_organizationId));
    const Sector mercearia = *sectorNamed(runTask(sectors.list(true)), QStringLiteral("Mercearia"));
    runTask(sectors.update(mercearia.id, true, mercearia.name, QStringLiteral("inactive")));
    auto *sectorsPage = new SectorsPage(QStringLiteral("Setores"), m_session->provider());
    host(sectorsPage);
    QTRY_VERIFY_WITH_TIMEOUT(!sectorsPage->isLoading(), 10000);
    // Saves a picture of the sectors page.
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("sectors_page")));

    UnitsRepository units;
    runTask(units.create(true, QStringLiteral("Dúzia"), m_organizationId, QStringLiteral("dz")));
    runTask(units.create(false, QStringLiteral("Engradado"), m_organizationId, std::nullopt));
    const Unit crate = *unitNamed(runTask(units.list()), QStringLiteral("Engradado"));
    // One custom unit is made inactive, so the picture shows both states.
    runTask(units.update(false, crate.id, crate.name, QStringLiteral("inactive"), std::nullopt));
    auto *unitsPage = new UnitsPage(QStringLiteral("Unidades"), m_session->provider());
    host(unitsPage);
    // Resized after host, which sets 720, to give the units page more height.
    m_window->resize(640, 900);
    QTRY_VERIFY_WITH_TIMEOUT(!unitsPage->isLoading(), 10000);
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("units_page")));
}

// Supplies main for this test object.
VENDIMO_UI_TEST_MAIN(RegistersTest)
#include "registers_test.moc"
