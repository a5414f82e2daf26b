/*
 * Tests suppliers in two ways. Repository calls against the test backend cover search, the status
 * filter, duplicate documents and isolation between organizations. The SuppliersPage and its
 * dialogs are driven by clicks over a StandInSuppliers that logs each call. initTestCase creates
 * two owners and a member of the first organization in a temporary session directory, signs in as
 * the first owner and seeds the suppliers the search cases expect. openPage builds a fresh window
 * per test and cleanup drops it. Tests that switch accounts sign the owner back in, because later
 * tests use m_session.
 */
#include "features/suppliers/data/suppliers_repository.h"
#include "features/suppliers/supplier_dialog.h"
#include "features/suppliers/suppliers_page.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/photo_field.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/record_names.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using testsupport::buttonNamed;
using testsupport::namesOf;
using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Shared by every account the suite creates.
const QString password = QStringLiteral("senha-certa-1");
// Valid check digits, so only the backend's own rules can refuse them.
const QString cnpj = QStringLiteral("11222333000181");
// Also a valid CPF. newSupplierIsSavedTrimmed expects the dialog to reduce "529.982.247-25" to
// exactly these digits.
const QString cpf = QStringLiteral("52998224725");

// Builds a Supplier through fromJson, so a test gives only the JSON keys it needs. The id and name
// always overwrite any same keys passed in more.
Supplier supplierRow(const QString &id, const QString &name, const QJsonObject &more = {})
{
    QJsonObject row = more;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("name"), name);
    return Supplier::fromJson(row);
}

// Rows the page lists, and every write it asks for, without a backend.
class StandInSuppliers : public SuppliersRepository
{
public:
    // Rows that list() filters and setStatus() edits in place; tests fill it before opening the
    // page.
    mutable QList<Supplier> rows;
    // The operations are const, as the repository's are; what they record is not.
    mutable QStringList calls;
    // Fields of the latest create or update, so a test can check what the dialog sent after its
    // own clean-up.
    mutable std::optional<SupplierFields> lastFields;

    // Ignores the search text. An empty status returns every row, any other only rows with exactly
    // that status. The page's first load therefore shows up as "list" at the head of calls.
    QCoro::Task<QList<Supplier>> list(QString, QString status) const override
    {
        calls << QStringLiteral("list");
        QList<Supplier> shown;
        for (const Supplier &supplier : rows) {
            if (status.isEmpty() || supplier.status == status)
                shown << supplier;
        }
        co_return shown;
    }
    // Always answers the id "novo", whatever fields arrive.
    QCoro::Task<QString> create(SupplierFields fields) const override
    {
        calls << QStringLiteral("create");
        lastFields = fields;
        co_return QStringLiteral("novo");
    }
    QCoro::Task<void> update(QString supplierId, SupplierFields fields) const override
    {
        calls << QStringLiteral("update:") + supplierId;
        lastFields = fields;
        co_return;
    }
    // Changes the stored row's status, so the next list under a status filter reflects the change.
    QCoro::Task<void> setStatus(QString status, QString supplierId) const override
    {
        calls << QStringLiteral("setStatus:%1:%2").arg(status, supplierId);
        for (Supplier &supplier : rows) {
            if (supplier.id == supplierId)
                supplier.status = status;
        }
        co_return;
    }
    // An absent path is logged as "null", which photoIsSavedOnlyWhenChanged expects when the photo
    // is removed.
    QCoro::Task<void> setPhoto(std::optional<QString> photoPath, QString supplierId) const override
    {
        calls << QStringLiteral("setPhoto:%1:%2")
                     .arg(photoPath.value_or(QStringLiteral("null")), supplierId);
        co_return;
    }
    QCoro::Task<void> remove(QString supplierId) const override
    {
        calls << QStringLiteral("remove:") + supplierId;
        co_return;
    }
};

} // namespace

// Suppliers against the real backend (search, document rules, isolation between organizations)
// and the page and its dialog driven through their widgets over rows the test chooses.
class SuppliersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void searchMatchesNamesAndDocument_data();
    void searchMatchesNamesAndDocument();
    void statusFilterListsEachStatus();
    void duplicateDocumentIsRefused();
    void anotherOrganizationSeesNoneOfThem();
    void dialogRefusesBeforeAnyCall_data();
    void dialogRefusesBeforeAnyCall();
    void newSupplierIsSavedTrimmed();
    void deletingAsksForTheName();
    void photoIsSavedOnlyWhenChanged_data();
    void photoIsSavedOnlyWhenChanged();
    void activatingUnderInactiveFilterDropsTheRow();
    void memberWithoutThePermissionSeesOnlyTheSentence();
    void renderPictures();

private:
    SuppliersPage *openPage(std::shared_ptr<SuppliersRepository> repository);
    // qobject_cast yields null when the topmost overlay is not a Dialog, so the QTRY loops keep
    // polling until the expected dialog is up.
    template <typename Dialog> Dialog *topDialog() const
    {
        return qobject_cast<Dialog *>(ModalOverlay::topmost(m_window.get()));
    }
    void clickAction(SuppliersPage *page, int row, int action);

    // Holds the session files of every account for the whole suite.
    QTemporaryDir m_sessions;
    QString m_owner;
    QString m_otherOwner;
    QString m_member;
    // Signed in as the first owner between tests. anotherOrganizationSeesNoneOfThem and the member
    // test replace it and then restore the owner.
    std::unique_ptr<SignedInSession> m_session;
    // The window openPage builds. Destroying it in cleanup takes the page, which the layout
    // reparented, with it.
    std::unique_ptr<QWidget> m_window;
};

void SuppliersTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
    const QString directory = m_sessions.path();
    m_owner = testsupport::createAccount(directory, QStringLiteral("fornecedores"), password);
    m_otherOwner = testsupport::createAccount(directory, QStringLiteral("outra-loja"), password);
    // The owner signs in only long enough to read the organization id, which the member account
    // then joins.
    QString organizationId;
    {
        SignedInSession owner(m_owner, password);
        organizationId = owner.organizationId();
    }
    QVERIFY(!organizationId.isEmpty());
    // With only register_sales, this member is the one
    // memberWithoutThePermissionSeesOnlyTheSentence expects the page to refuse.
    m_member = testsupport::createAccount(
        directory, QStringLiteral("caixa"), password,
        {.joinOrganizationId = organizationId, .permissions = {QStringLiteral("register_sales")}});
    m_session = std::make_unique<SignedInSession>(m_owner, password);

    // Created under the owner's session. "50%" beside "500" and "Casa_Verde" beside "CasaXVerde"
    // let the search cases prove that % and _ are matched literally, not as wildcards.
    SuppliersRepository suppliers;
    runTask(suppliers.create({.name = QStringLiteral("Distribuidora São João"),
                              .tradeName = QStringLiteral("Atacadão Central Ltda"),
                              .document = cnpj}));
    runTask(suppliers.create({.name = QStringLiteral("Oferta 50% Off")}));
    runTask(suppliers.create({.name = QStringLiteral("Oferta 500 Off")}));
    runTask(suppliers.create({.name = QStringLiteral("Casa_Verde"), .document = cpf}));
    runTask(suppliers.create({.name = QStringLiteral("CasaXVerde")}));
}

void SuppliersTest::cleanup()
{
    if (m_window)
        m_window.reset();
}

void SuppliersTest::searchMatchesNamesAndDocument_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    const QStringList saoJoao{QStringLiteral("Distribuidora São João")};
    // Case and accents are ignored inside the trade name: "TACADÃO cent" finds "Atacadão Central
    // Ltda".
    QTest::newRow("part of the trade name") << QStringLiteral("TACADÃO cent") << saoJoao;
    QTest::newRow("exact CNPJ digits") << cnpj << saoJoao;
    // A document matches only in full, so its first eight digits find nothing.
    QTest::newRow("part of the CNPJ is no match") << cnpj.left(8) << QStringList();
    QTest::newRow("accents typed without them") << QStringLiteral("sao joao") << saoJoao;
    QTest::newRow("percent is literal")
        << QStringLiteral("50%") << QStringList{QStringLiteral("Oferta 50% Off")};
    QTest::newRow("underscore is literal")
        << QStringLiteral("a_v") << QStringList{QStringLiteral("Casa_Verde")};
    // Blanks and punctuation alone apply no filter, so every seeded supplier comes back.
    QTest::newRow("blank and punctuation add no filter")
        << QStringLiteral(" ,() ")
        << QStringList{QStringLiteral("Casa_Verde"), QStringLiteral("CasaXVerde"),
                       QStringLiteral("Distribuidora São João"), QStringLiteral("Oferta 50% Off"),
                       QStringLiteral("Oferta 500 Off")};
}

void SuppliersTest::searchMatchesNamesAndDocument()
{
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    // An empty status lists suppliers of any status.
    QStringList found = namesOf(runTask(SuppliersRepository().list(search, QString())));
    // The order among names that differ only in punctuation is the database collation's.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

void SuppliersTest::statusFilterListsEachStatus()
{
    SuppliersRepository suppliers;
    // Created and deactivated here, then removed at the end. The last list checks that the removal
    // leaves nothing under this search.
    const QString id = runTask(suppliers.create({.name = QStringLiteral("Fornecedor Parado")}));
    runTask(suppliers.setStatus(QStringLiteral("inactive"), id));
    const QString search = QStringLiteral("parado");
    // "active" hides the supplier, "inactive" finds it, and an empty status finds it either way.
    QCOMPARE(runTask(suppliers.list(search, QStringLiteral("active"))).size(), 0);
    const QList<Supplier> inactive = runTask(suppliers.list(search, QStringLiteral("inactive")));
    QCOMPARE(inactive.size(), 1);
    QVERIFY(!inactive.first().isActive());
    QCOMPARE(runTask(suppliers.list(search, QString())).size(), 1);
    runTask(suppliers.remove(id));
    QCOMPARE(runTask(suppliers.list(search, QString())).size(), 0);
}

void SuppliersTest::duplicateDocumentIsRefused()
{
    try {
        // The seeded supplier already holds cnpj in this organization, so this create must throw.
        runTask(SuppliersRepository().create(
            {.name = QStringLiteral("Outro Atacado"), .document = cnpj}));
        QFAIL("a second supplier with the same CNPJ was stored");
    } catch (...) {
        // mapError turns the thrown exception into the app's code and message, and both are
        // checked verbatim.
        const AppFailure failure = mapError(std::current_exception());
        QCOMPARE(failure.code(), QStringLiteral("ERR_DOCUMENT_DUPLICATE"));
        QCOMPARE(failure.message(), QStringLiteral("Já existe um fornecedor com esse CPF/CNPJ."));
    }
}

void SuppliersTest::anotherOrganizationSeesNoneOfThem()
{
    // The owner's session is dropped first, so only the other owner is signed in inside the block.
    m_session.reset();
    {
        SignedInSession other(m_otherOwner, password);
        SuppliersRepository suppliers;
        QCOMPARE(runTask(suppliers.list(QString(), QString())).size(), 0);
        QCOMPARE(runTask(suppliers.list(cnpj, QString())).size(), 0);
        // Its own supplier may even reuse the document: uniqueness is per organization.
        runTask(suppliers.create({.name = QStringLiteral("Atacado Vizinho"), .document = cnpj}));
        QCOMPARE(namesOf(runTask(suppliers.list(cnpj, QString()))),
                 QStringList{QStringLiteral("Atacado Vizinho")});
    }
    // The owner is signed back in for the tests that follow. It still sees only its own supplier
    // under the shared CNPJ.
    m_session = std::make_unique<SignedInSession>(m_owner, password);
    QCOMPARE(namesOf(runTask(SuppliersRepository().list(cnpj, QString()))),
             QStringList{QStringLiteral("Distribuidora São João")});
}

SuppliersPage *SuppliersTest::openPage(std::shared_ptr<SuppliersRepository> repository)
{
    // Replacing m_window destroys any window an earlier call in the same test built, as
    // renderPictures relies on.
    m_window = std::make_unique<QWidget>();
    m_window->resize(720, 560);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // No parent is given here; adding the page to the layout reparents it to the window.
    auto *page = new SuppliersPage(m_session->provider(), std::move(repository), nullptr);
    layout->addWidget(page);
    m_window->show();
    // Returns null on either timeout, and each caller turns that into a failure with
    // QVERIFY(page).
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    // Waits up to ten seconds for the first load to end, so the list is filled before the test
    // reads or clicks it.
    if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
        return nullptr;
    return page;
}

void SuppliersTest::clickAction(SuppliersPage *page, int row, int action)
{
    // Clicks the centre of the rectangle ListItemDelegate::actionRect gives for that action. In
    // these tests action 0 opens the edit dialog, 1 toggles the status and 2 asks to delete.
    QListView *view = page->list()->view();
    const QRect rect = view->visualRect(page->list()->model()->index(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      ListItemDelegate::actionRect(rect, 3, action).center());
}

void SuppliersTest::dialogRefusesBeforeAnyCall_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    // Each row fills one field badly. The test expects exactly that field to carry the error and
    // the others to carry none.
    QTest::newRow("one letter") << "A"
                                << ""
                                << ""
                                << "name"
                                << "Nome muito curto";
    // The name is trimmed before its length is checked, so the surrounding blanks don't count.
    QTest::newRow("one letter among blanks") << "  B  "
                                             << ""
                                             << ""
                                             << "name"
                                             << "Nome muito curto";
    // Right lengths but wrong check digits. The CNPJ case differs from cnpj only in its last
    // digit.
    QTest::newRow("eleven digits, not a CPF") << "Atacado"
                                              << "12345678901"
                                              << ""
                                              << "document"
                                              << "CPF/CNPJ inválido";
    QTest::newRow("fourteen digits, not a CNPJ") << "Atacado"
                                                 << "11222333000182"
                                                 << ""
                                                 << "document"
                                                 << "CPF/CNPJ inválido";
    QTest::newRow("e-mail without at sign") << "Atacado"
                                            << ""
                                            << "vendas.atacado.com"
                                            << "email"
                                            << "E-mail inválido";
}

void SuppliersTest::dialogRefusesBeforeAnyCall()
{
    QFETCH(QString, name);
    QFETCH(QString, document);
    QFETCH(QString, email);
    QFETCH(QString, field);
    QFETCH(QString, error);
    auto repository = std::make_shared<StandInSuppliers>();
    SuppliersPage *page = openPage(repository);
    QVERIFY(page);
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    SupplierDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = topDialog<SupplierDialog>()));
    QCOMPARE(dialog->title(), QStringLiteral("Novo fornecedor"));
    dialog->nameField()->setText(name);
    dialog->documentField()->setText(document);
    dialog->emailField()->setText(email);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // Every field is checked, so an error on the wrong field fails as surely as a missing one.
    const QHash<QString, TextField *> fields{{QStringLiteral("name"), dialog->nameField()},
                                             {QStringLiteral("document"), dialog->documentField()},
                                             {QStringLiteral("email"), dialog->emailField()}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        QCOMPARE(it.value()->errorText(), it.key() == field ? error : QString());
    QVERIFY(!dialog->isDone());
    // Only the page's first load reached the repository, so the dialog refused before any write.
    QCOMPARE(repository->calls, QStringList{QStringLiteral("list")});
}

void SuppliersTest::newSupplierIsSavedTrimmed()
{
    auto repository = std::make_shared<StandInSuppliers>();
    SuppliersPage *page = openPage(repository);
    QVERIFY(page);
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    SupplierDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = topDialog<SupplierDialog>()));
    // Padding, a formatted CPF and a blank e-mail test what the dialog sends. It should send
    // trimmed text, the document as digits only, and no e-mail at all.
    dialog->nameField()->setText(QStringLiteral("  Atacado Bom Preço "));
    dialog->documentField()->setText(QStringLiteral("529.982.247-25"));
    dialog->emailField()->setText(QStringLiteral("   "));
    dialog->notesField()->setText(QStringLiteral(" entrega às terças "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // No photo was set, so none is saved; the list is read again.
    QTRY_COMPARE(repository->calls, (QStringList{QStringLiteral("list"), QStringLiteral("create"),
                                                 QStringLiteral("list")}));
    QVERIFY(repository->lastFields);
    QCOMPARE(*repository->lastFields,
             (SupplierFields{.name = QStringLiteral("Atacado Bom Preço"),
                             .document = cpf,
                             .notes = QStringLiteral("entrega às terças")}));
}

void SuppliersTest::deletingAsksForTheName()
{
    auto repository = std::make_shared<StandInSuppliers>();
    repository->rows = {supplierRow(QStringLiteral("s1"), QStringLiteral("Laticínios Serra")),
                        supplierRow(QStringLiteral("s2"), QStringLiteral("Padaria Central"))};
    SuppliersPage *page = openPage(repository);
    QVERIFY(page);
    // The second row's action 2 opens the delete confirmation for "Padaria Central".
    clickAction(page, 1, 2);
    ConfirmDeleteDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = topDialog<ConfirmDeleteDialog>()));
    QCOMPARE(dialog->title(), QStringLiteral("Excluir \"Padaria Central\"?"));
    QVERIFY(!dialog->deleteButton()->isEnabled());
    // Delete stays disabled until the whole name is typed. "padaria" in lower case, completed with
    // " central", enables it, so the match ignores case.
    QTest::keyClicks(dialog->confirmationField()->lineEdit(), QStringLiteral("padaria"));
    QVERIFY(!dialog->deleteButton()->isEnabled());
    QTest::keyClicks(dialog->confirmationField()->lineEdit(), QStringLiteral(" central"));
    QVERIFY(dialog->deleteButton()->isEnabled());
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    // A second "list" follows the removal, because the page reloads.
    QTRY_COMPARE(
        repository->calls,
        (QStringList{QStringLiteral("list"), QStringLiteral("remove:s2"), QStringLiteral("list")}));
}

void SuppliersTest::photoIsSavedOnlyWhenChanged_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QStringList>("writes");
    const QString update = QStringLiteral("update:s1");
    // The phone is edited in every case, so update is always sent. setPhoto follows only when the
    // photo field reported a change, with "null" for a removal.
    QTest::newRow("untouched") << QStringLiteral("untouched") << QStringList{update};
    QTest::newRow("removed") << QStringLiteral("removed")
                             << QStringList{update, QStringLiteral("setPhoto:null:s1")};
    QTest::newRow("replaced") << QStringLiteral("org/suppliers/nova.png")
                              << QStringList{update,
                                             QStringLiteral("setPhoto:org/suppliers/nova.png:s1")};
}

void SuppliersTest::photoIsSavedOnlyWhenChanged()
{
    QFETCH(QString, photo);
    QFETCH(QStringList, writes);
    auto repository = std::make_shared<StandInSuppliers>();
    repository->rows = {
        supplierRow(QStringLiteral("s1"), QStringLiteral("Laticínios Serra"),
                    {{QStringLiteral("document"), cnpj},
                     {QStringLiteral("phone"), QStringLiteral("(31) 3333-4444")},
                     {QStringLiteral("photo_path"), QStringLiteral("org/suppliers/serra.png")}})};
    SuppliersPage *page = openPage(repository);
    QVERIFY(page);
    clickAction(page, 0, 0);
    SupplierDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = topDialog<SupplierDialog>()));
    QCOMPARE(dialog->title(), QStringLiteral("Editar fornecedor"));
    QCOMPARE(dialog->documentField()->text(), cnpj);
    dialog->phoneField()->setText(QStringLiteral("(31) 3333-5555"));
    // What the photo field reports once its upload or removal is done.
    if (photo == QLatin1String("removed"))
        emit dialog->photoField()->photoPathChanged(std::nullopt);
    else if (photo != QLatin1String("untouched"))
        emit dialog->photoField()->photoPathChanged(photo);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The first load and the reload frame the writes, so mid(1, …) compares only the writes, in
    // order.
    QTRY_COMPARE(repository->calls.size(), writes.size() + 2);
    QCOMPARE(repository->calls.mid(1, writes.size()), writes);
    // The stored phone confirms that update carried the edited field.
    QCOMPARE(repository->lastFields->phone, QStringLiteral("(31) 3333-5555"));
}

void SuppliersTest::activatingUnderInactiveFilterDropsTheRow()
{
    auto repository = std::make_shared<StandInSuppliers>();
    repository->rows = {
        supplierRow(QStringLiteral("s1"), QStringLiteral("Laticínios Serra"),
                    {{QStringLiteral("status"), QStringLiteral("inactive")}}),
        supplierRow(QStringLiteral("s2"), QStringLiteral("Padaria Central"),
                    {{QStringLiteral("status"), QStringLiteral("inactive")}}),
    };
    SuppliersPage *page = openPage(repository);
    QVERIFY(page);
    // The first load uses a status under which neither inactive row is listed, so the empty
    // message shows.
    QCOMPARE(page->list()->model()->rowCount(), 0);
    QCOMPARE(page->list()->emptyMessage(), QStringLiteral("Nenhum fornecedor encontrado"));
    // Index 1 is the filter that lists both inactive rows.
    page->statusFilter()->setCurrentIndex(1);
    QTRY_COMPARE(page->list()->model()->rowCount(), 2);
    // The spy is made before the click, so the finished signal cannot be missed.
    QSignalSpy finished(page, &SuppliersPage::actionFinished);
    clickAction(page, 0, 1);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(repository->calls.contains(QStringLiteral("setStatus:active:s1")));
    // Activating s1 drops it from the inactive view, leaving "Padaria Central" alone.
    QCOMPARE(page->list()->model()->rowCount(), 1);
    QCOMPARE(page->suppliers().first().name, QStringLiteral("Padaria Central"));
}

void SuppliersTest::memberWithoutThePermissionSeesOnlyTheSentence()
{
    // Switches to the member before the page is built. The sentence is looked for straight after
    // construction, without showing the window or waiting.
    m_session.reset();
    m_session = std::make_unique<SignedInSession>(m_member, password);
    auto repository = std::make_shared<StandInSuppliers>();
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    auto *page = new SuppliersPage(m_session->provider(), repository, nullptr);
    layout->addWidget(page);
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    const bool sentenceShown = std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
        return label->text() == QStringLiteral("Sem permissão para gerenciar fornecedores.");
    });
    // The owner is signed back in before any check, so a failing QVERIFY still leaves later tests
    // the owner's session.
    m_session.reset();
    m_session = std::make_unique<SignedInSession>(m_owner, password);
    QVERIFY(sentenceShown);
    // No list or new button is built, and the repository is never asked for rows.
    QVERIFY(!page->list());
    QVERIFY(!page->newButton());
    QVERIFY(repository->calls.isEmpty());
}

void SuppliersTest::renderPictures()
{
    auto repository = std::make_shared<StandInSuppliers>();
    repository->rows = {
        supplierRow(QStringLiteral("s1"), QStringLiteral("Distribuidora São João"),
                    {{QStringLiteral("document"), cnpj},
                     {QStringLiteral("trade_name"), QStringLiteral("Atacadão Central")},
                     {QStringLiteral("phone"), QStringLiteral("(11) 4002-8922")}}),
        supplierRow(QStringLiteral("s2"), QStringLiteral("Laticínios Serra"),
                    {{QStringLiteral("phone"), QStringLiteral("(31) 3333-4444")}}),
        supplierRow(QStringLiteral("s3"), QStringLiteral("Padaria Central"),
                    {{QStringLiteral("status"), QStringLiteral("inactive")}}),
    };
    SuppliersPage *page = openPage(repository);
    QVERIFY(page);
    // Index 2 lists every status, so all three rows show, the inactive one included.
    page->statusFilter()->setCurrentIndex(2);
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(page->list()->model()->rowCount(), 3);
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("suppliers_page")));

    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    SupplierDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = topDialog<SupplierDialog>()));
    // The same bad name and CPF as the dialog cases, so the picture shows both field errors.
    dialog->nameField()->setText(QStringLiteral("A"));
    dialog->documentField()->setText(QStringLiteral("12345678901"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("supplier_dialog_error")));
    // Closes the dialog before openPage replaces the window for the empty picture.
    dialog->done();

    auto empty = std::make_shared<StandInSuppliers>();
    QVERIFY(openPage(empty));
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("suppliers_page_empty")));
}

// The UI variant of the test main, since these tests build and show widgets.
VENDIMO_UI_TEST_MAIN(SuppliersTest)
#include "suppliers_test.moc"
