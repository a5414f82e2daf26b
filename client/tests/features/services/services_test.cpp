/*
 * Tests services against the test backend. It covers ServicesRepository creating, listing,
 * changing status and summing totals; ServicesPage filtering by status chip and deleting through a
 * row menu; and ServiceFormPage checking input and colouring profit. It also checks who may use
 * them and what another organization sees. Each case signs in afresh as the one owner from
 * initTestCase. Services made by earlier cases remain, so checks use names unique to a case or
 * look for a name with contains. showList and openForm put pages into a Navigator, and the cases
 * wait on loaded or totalsSettled before reading widgets.
 */
#include "app/theme/app_colors.h"
#include "features/services/data/services_repository.h"
#include "features/services/service_form_page.h"
#include "features/services/services_page.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"
#include "shared/errors/map_error.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/failure_of.h"
#include "support/record_names.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using testsupport::namesOf;
using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Password for the owner, member and neighbour accounts.
const QString password = QStringLiteral("senha-certa-1");

// Builds a ServiceInput; cost defaults to 0 and document to none.
ServiceInput input(const QString &name, double price, double cost = 0,
                   std::optional<QString> document = std::nullopt)
{
    ServiceInput fields;
    fields.name = name;
    fields.salePrice = price;
    fields.costPrice = cost;
    fields.document = std::move(document);
    return fields;
}

// Titles read from the list's model, in model row order.
QStringList rowTitles(const ItemList *list)
{
    QStringList titles;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        titles << list->model()->item(row).title;
    return titles;
}

// The audit actions of one service, oldest first, as its administrator reads them.
QStringList auditActions(const QString &serviceId)
{
    // Reads audit_logs rows whose entity_id is the service, ordered by created_at ascending, under
    // whichever session is signed in.
    PostgrestQuery query = SupabaseBootstrap::client().from(QStringLiteral("audit_logs"));
    query.select(QStringLiteral("action"))
        .eq(QStringLiteral("entity_id"), serviceId)
        .order(QStringLiteral("created_at"));
    QStringList actions;
    for (const QJsonValue &row : runTask(query.rows()))
        actions << row.toObject().value(QLatin1String("action")).toString();
    return actions;
}

// Types an amount as a person does: digits entering from the right, so "5000" is 50,00.
void typeMoney(MoneyMaskInput *input, const QString &digits)
{
    // Clears first, so the digits make a new amount instead of extending the old one; for example
    // "3000" then reads 30,00.
    input->lineEdit()->clear();
    QTest::keyClicks(input->lineEdit(), digits);
}

// The list page as the first page of `navigator`, once its first load ended; null if it never
// ended.
ServicesPage *showList(Navigator &navigator, SessionProvider &sessions)
{
    auto *page = new ServicesPage(sessions);
    navigator.setFirstPage(page);
    navigator.resize(480, 720);
    navigator.show();
    // The spy is attached after construction, so this relies on loaded being emitted later, from
    // the event loop that qWaitFor runs.
    QSignalSpy loaded(page, &ServicesPage::loaded);
    if (!QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, 10000))
        return nullptr;
    return page;
}

ServiceFormPage *openForm(Navigator &navigator, ServicesPage *page, std::optional<Service> service)
{
    // openForm is expected to push the form; the cast gives null if the current page is anything
    // else.
    page->openForm(std::move(service));
    return qobject_cast<ServiceFormPage *>(navigator.currentPage());
}

} // namespace

// Services against the real backend: the repository's reads and writes, the list page and the
// form driven through their widgets, who may use them and what another organization sees.
class ServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void repositoryListsSearchesAndFilters();
    void pageFiltersEditsAndDeletes();
    void formRefusesBeforeSaving_data();
    void formRefusesBeforeSaving();
    void costAbovePriceSavesWithProfitInErrorColour();
    void memberWithoutRegisterSalesIsRefused();
    void anotherOrganizationListsNone();
    void renderPictures();

private:
    // Directory for account data, passed to createAccount and to every SignedInSession.
    QTemporaryDir m_dir;
    // Address returned by createAccount, passed twice to each owner sign-in.
    QString m_ownerEmail;
};

void ServicesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("servicos"), password);
}

void ServicesTest::repositoryListsSearchesAndFilters()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    ServicesRepository repository;
    // The repair carries a document so that the case can show documents are not searched; create
    // returns the new id.
    const QString repair = runTask(repository.create(
        input(QStringLiteral("Manutenção Elétrica"), 120, 40, QStringLiteral("12345678900"))));
    const QString haircut = runTask(repository.create(input(QStringLiteral("Corte Repo"), 30)));
    QVERIFY(!repair.isEmpty());
    // The haircut becomes inactive so the status cases have one service in each state.
    runTask(repository.setStatus(haircut, QStringLiteral("inactive")));

    // A status left empty means every status, and expected is the exact name list.
    struct Case
    {
        const char *label;
        QString status;
        QString search;
        QStringList expected;
    };
    // "eletrica" finds "Elétrica" and "MANUTENÇÃO" finds "Manutenção", so the search ignores case
    // and accents. "repo" matches only "Corte Repo", which is inactive, so the "active" case finds
    // nothing.
    const QList<Case> cases{
        {"accents ignored",
         {},
         QStringLiteral("eletrica"),
         {QStringLiteral("Manutenção Elétrica")}},
        {"capitals and accents typed",
         {},
         QStringLiteral("MANUTENÇÃO"),
         {QStringLiteral("Manutenção Elétrica")}},
        {"the document is not searched", {}, QStringLiteral("12345678900"), {}},
        {"inactive only",
         QStringLiteral("inactive"),
         QStringLiteral("repo"),
         {QStringLiteral("Corte Repo")}},
        {"active only", QStringLiteral("active"), QStringLiteral("repo"), {}},
        {"every status", {}, QStringLiteral("repo"), {QStringLiteral("Corte Repo")}},
    };
    for (const Case &c : cases) {
        const QStringList names = namesOf(runTask(repository.list(c.status, c.search)));
        // The label names the failing case in the output.
        QVERIFY2(names == c.expected, c.label);
    }

    const QList<Service> found = runTask(repository.list({}, QStringLiteral("elétrica")));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().document.value_or(QString()), QStringLiteral("12345678900"));
    QCOMPARE(found.first().costPrice, 40.0);
    // Unit profit is price minus cost: 120 − 40 = 80.
    QCOMPARE(found.first().unitProfit(), 80.0);

    // A service with no sales has zero count, revenue and profit.
    const ServiceTotals totals = runTask(repository.totals(repair));
    QCOMPARE(totals.totalSales, qint64(0));
    QCOMPARE(totals.totalRevenue, 0.0);
    QCOMPARE(totals.totalProfit, 0.0);
}

void ServicesTest::pageFiltersEditsAndDeletes()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    ServicesRepository repository;
    const QString id = runTask(repository.create(input(QStringLiteral("Escova Página"), 50, 20)));
    runTask(repository.create(input(QStringLiteral("Hidratação Página"), 70, 25)));

    Navigator navigator;
    ServicesPage *page = showList(navigator, owner.provider());
    QVERIFY(page);
    QSignalSpy loaded(page, &ServicesPage::loaded);
    // After its first load, the page shows rows instead of an empty or denied state.
    QCOMPARE(page->state(), ServicesPage::State::Rows);
    QVERIFY(rowTitles(page->list()).contains(QStringLiteral("Escova Página")));

    // Editing with "Ativo" off updates the service and then switches it off.
    const auto service = std::find_if(page->services().cbegin(), page->services().cend(),
                                      [&](const Service &s) { return s.id == id; });
    QVERIFY(service != page->services().cend());
    ServiceFormPage *form = openForm(navigator, page, *service);
    QVERIFY(form);
    QSignalSpy totals(form, &ServiceFormPage::totalsSettled);
    // Totals may have settled before the spy existed, so an earlier emission counts as well.
    QVERIFY(totals.count() > 0 || totals.wait());
    QVERIFY(form->totalsCard()->isVisible());
    // No sales, so the count reads "0" and the money figures end in "0,00".
    QCOMPARE(form->salesFigure()->text(), QStringLiteral("0"));
    QVERIFY(form->revenueFigure()->text().endsWith(QStringLiteral("0,00")));
    QVERIFY(form->profitFigure()->text().endsWith(QStringLiteral("0,00")));
    form->nameField()->setText(QStringLiteral("Escova Progressiva"));
    form->activeSwitch()->setChecked(false);
    // Cleared so that only the reload after saving counts.
    loaded.clear();
    form->saveButton()->click();
    // Depth 1 means the form was popped back to the list.
    QTRY_COMPARE(navigator.depth(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    // Create comes from the setup; the save then sends the update first and the status change
    // after it.
    QCOMPARE(auditActions(id),
             (QStringList{QStringLiteral("service_create"), QStringLiteral("service_update"),
                          QStringLiteral("service_status")}));

    // The chips filter by status.
    loaded.clear();
    // Index 2 shows only inactive services, as the subtitle check below proves; index 1 shows
    // active ones and index 0 shows all.
    page->statusChips()->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    // Earlier cases of this organization left another inactive service.
    QVERIFY(rowTitles(page->list()).contains(QStringLiteral("Escova Progressiva")));
    QVERIFY(!rowTitles(page->list()).contains(QStringLiteral("Hidratação Página")));
    // Every row shown must have a subtitle ending in "Inativo".
    for (int row = 0; row < page->list()->model()->rowCount(); ++row)
        QVERIFY(page->list()->model()->item(row).subtitle.endsWith(QStringLiteral("Inativo")));
    loaded.clear();
    page->statusChips()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    QVERIFY(!rowTitles(page->list()).contains(QStringLiteral("Escova Progressiva")));
    QVERIFY(rowTitles(page->list()).contains(QStringLiteral("Hidratação Página")));

    // The row's "more" button opens its menu; deleting asks for the name typed.
    loaded.clear();
    page->statusChips()->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    loaded.clear();
    QListView *view = page->list()->view();
    // Visual rect of this service's row, found by id; it is invalid if the row is not shown.
    const QRect row
        = view->visualRect(page->list()->model()->index(page->list()->model()->rowOf(id)));
    QVERIFY(row.isValid());
    // Clicks the centre of the row's action area that ListItemDelegate::actionRect computes, on
    // the viewport where the delegate paints.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      ListItemDelegate::actionRect(row, 1, 0).center());
    PopupMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<PopupMenu *>(ModalOverlay::topmost(navigator.window()))));
    QStringList choices;
    for (int item = 0; item < menu->count(); ++item)
        choices << menu->item(item)->text();
    // "Ativar" is offered because the service is now inactive.
    QCOMPARE(choices, (QStringList{QStringLiteral("Editar"), QStringLiteral("Ativar"),
                                   QStringLiteral("Excluir")}));
    // The third item, "Excluir".
    QTest::mouseClick(menu->item(2), Qt::LeftButton);
    ConfirmDeleteDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = navigator.window()->findChild<ConfirmDeleteDialog *>()));
    // Delete stays disabled until the name is typed; a lower-case copy enables it, so the match
    // ignores case.
    QVERIFY(!dialog->deleteButton()->isEnabled());
    dialog->confirmationField()->setText(QStringLiteral("escova progressiva"));
    QVERIFY(dialog->deleteButton()->isEnabled());
    dialog->deleteButton()->click();
    // The list reloads after the delete.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    QVERIFY(!rowTitles(page->list()).contains(QStringLiteral("Escova Progressiva")));
    // The service is gone from the backend too, not only from the page.
    QVERIFY(runTask(repository.list({}, QStringLiteral("progressiva"))).isEmpty());
}

void ServicesTest::formRefusesBeforeSaving_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("message");
    // A name of spaces counts as blank; a price of 0 is refused like a missing price.
    QTest::newRow("blank name") << QStringLiteral("   ") << 10.0
                                << QStringLiteral("Informe o nome do serviço.");
    QTest::newRow("price 0") << QStringLiteral("Barba") << 0.0
                             << QStringLiteral("Informe o preço de venda.");
}

void ServicesTest::formRefusesBeforeSaving()
{
    QFETCH(QString, name);
    QFETCH(double, price);
    QFETCH(QString, message);
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    // Placeholder first page, so the pushed form makes depth 2; still 2 after the click means the
    // form never closed.
    navigator.setFirstPage(new QWidget);
    auto *form = new ServiceFormPage(owner.provider(), std::nullopt);
    navigator.push(form);
    form->nameField()->setText(name);
    form->priceInput()->setValue(price);
    form->saveButton()->click();
    // The message is set during the click and isSaving stays false, so no request was sent.
    QCOMPARE(form->statusLine()->message(), message);
    QVERIFY(form->statusLine()->isError());
    QVERIFY(!form->isSaving());
    QCOMPARE(navigator.depth(), 2);
}

void ServicesTest::costAbovePriceSavesWithProfitInErrorColour()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    navigator.setFirstPage(new QWidget);
    auto *form = new ServiceFormPage(owner.provider(), std::nullopt);
    navigator.push(form);
    form->nameField()->setText(QStringLiteral("Reparo no Prejuízo"));
    // Cost 50,00 and price 30,00 give −20,00. The label must contain "20,00" (the sign is not
    // checked) and use AppColors::error.
    typeMoney(form->costInput(), QStringLiteral("5000"));
    typeMoney(form->priceInput(), QStringLiteral("3000"));
    QVERIFY(form->unitProfitLabel()->text().startsWith(QStringLiteral("Lucro unitário: ")));
    QVERIFY(form->unitProfitLabel()->text().contains(QStringLiteral("20,00")));
    QCOMPARE(form->unitProfitLabel()->palette().color(QPalette::WindowText),
             QColor(AppColors::error));
    // With cost at 10,00 the profit is +20,00 and the error colour goes away.
    typeMoney(form->costInput(), QStringLiteral("1000"));
    QVERIFY(form->unitProfitLabel()->palette().color(QPalette::WindowText)
            != QColor(AppColors::error));
    // Cost back to 50,00; saving is still allowed when the cost exceeds the price.
    typeMoney(form->costInput(), QStringLiteral("5000"));
    form->saveButton()->click();
    QTRY_COMPARE(navigator.depth(), 1);
    // The unaccented "prejuizo" finds "Prejuízo".
    const QList<Service> saved = runTask(ServicesRepository().list({}, QStringLiteral("prejuizo")));
    QCOMPARE(saved.size(), 1);
    // 30 − 50 = −20, kept as a negative profit.
    QCOMPARE(saved.first().unitProfit(), -20.0);
}

void ServicesTest::memberWithoutRegisterSalesIsRefused()
{
    QString organizationId;
    {
        // Scoped owner sign-in that only reads the organization id; it ends before the member
        // signs in.
        SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
        organizationId = owner.organizationId();
    }
    testsupport::AccountOptions options;
    options.joinOrganizationId = organizationId;
    // Two permissions, and not register_sales.
    options.permissions = {QStringLiteral("view_products"), QStringLiteral("cancel_sales")};
    const QString email
        = testsupport::createAccount(m_dir.path(), QStringLiteral("semvendas"), password, options);
    SignedInSession member(m_dir.path(), email, email, password);
    ServicesPage page(member.provider());
    QSignalSpy loaded(&page, &ServicesPage::loaded);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    // Without register_sales the page ends in its Denied state.
    QCOMPARE(page.state(), ServicesPage::State::Denied);
    QCOMPARE(page.deniedLabel()->text(), QStringLiteral("Sem permissão para gerenciar serviços."));

    // The backend refuses the create as well, not only the page.
    const ServiceInput refused = input(QStringLiteral("Proibido"), 10);
    QCOMPARE(testsupport::failureOf(ServicesRepository().create(refused)),
             QStringLiteral("Você não tem permissão para esta operação."));
}

void ServicesTest::anotherOrganizationListsNone()
{
    {
        SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
        // The owner's service, made in a scope that signs the owner out.
        runTask(ServicesRepository().create(input(QStringLiteral("Exclusivo da Loja"), 15)));
    }
    // A fresh account with its own organization, which must see none of the owner's services.
    const QString email
        = testsupport::createAccount(m_dir.path(), QStringLiteral("vizinha"), password);
    SignedInSession neighbour(m_dir.path(), email, email, password);
    QVERIFY(runTask(ServicesRepository().list()).isEmpty());
}

void ServicesTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    ServicesRepository repository;
    const QString id = runTask(repository.create(
        input(QStringLiteral("Instalação de Chuveiro"), 90, 35, QStringLiteral("123.456.789-00"))));
    // A service with cost above price, so the list picture shows a loss.
    runTask(repository.create(input(QStringLiteral("Troca de Tomada"), 25, 30)));

    Navigator navigator;
    ServicesPage *page = showList(navigator, owner.provider());
    QVERIFY(page);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("services_list")));

    // A form with a name and cost only; the price is left at zero, so saving is refused and the
    // picture shows the error.
    auto *failing = new ServiceFormPage(owner.provider(), std::nullopt);
    navigator.push(failing);
    failing->nameField()->setText(QStringLiteral("Pintura"));
    typeMoney(failing->costInput(), QStringLiteral("4000"));
    failing->saveButton()->click();
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("services_form_error")));
    // Pops the failing form back to the list before opening the editing form.
    navigator.pop();

    const QList<Service> services = runTask(repository.list({}, QStringLiteral("chuveiro")));
    QCOMPARE(services.size(), 1);
    QCOMPARE(services.first().id, id);
    ServiceFormPage *editing = openForm(navigator, page, services.first());
    QSignalSpy totals(editing, &ServiceFormPage::totalsSettled);
    // Waits for the totals, as in the page case, so the picture includes them.
    QVERIFY(totals.count() > 0 || totals.wait());
    // Tall enough to show the totals card under the form.
    navigator.resize(480, 980);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("services_form_editing")));
}

// Supplies main for this test object.
VENDIMO_UI_TEST_MAIN(ServicesTest)
#include "services_test.moc"
