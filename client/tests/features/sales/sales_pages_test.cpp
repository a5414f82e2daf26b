/*
 * Drives the sales list, the sale detail and the receipt pages against a real backend account.
 * initTestCase signs up, creates two products and two customers, records four sales through
 * SalesRepository, cancels one, and edits rows directly with SQL. The other slots sign in again
 * and open pages inside a Navigator. They wait on each page's loaded or storeDataSettled signal
 * before reading rows, texts and overlays. The slots run in declaration order and share those
 * sales, and the receipt slot removes the store settings it adds before renderPictures runs.
 */
#include "features/products/data/products_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/receipt_page.h"
#include "features/sales/receipt_view.h"
#include "features/sales/sale_detail_page.h"
#include "features/sales/sales_page.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/badge.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/justification_dialog.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using testsupport::runTask;
using testsupport::SignedInSession;
using testsupport::text;

namespace {

// Used for the account created in initTestCase and for every later sign-in.
const QString password = QStringLiteral("senha-certa-1");
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Runs one SQL statement and returns the first column of the first row as text. No rows, no
// columns or a NULL value each give an empty string.
QString scalar(const std::string &statement, const std::vector<std::string> &params)
{
    const auto rows = vendimo::test::sql(statement, params);
    if (rows.empty() || rows.front().empty() || !rows.front().front())
        return {};
    return QString::fromStdString(*rows.front().front());
}

QString createProduct(const QString &name, double price)
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = price;
    return runTask(ProductsRepository().create(input, 100));
}

// Records a one-line sale and returns its id. Leaving customerId empty gives a sale that the list
// shows as 'Consumidor final'. Each call gets a fresh random request id.
QString sell(const QString &productId, double quantity, const QString &payment,
             const std::optional<QString> &customerId = std::nullopt)
{
    SaleInput input;
    input.customerId = customerId;
    input.paymentMethod = payment;
    SaleItemInput line;
    line.productId = productId;
    line.quantity = quantity;
    input.items = {line};
    input.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return runTask(SalesRepository().create(input)).id;
}

// Returns null when the model has no row with that id, so callers can test presence with a plain
// truth check.
const ListItem *rowOf(const ItemList *list, const QString &id)
{
    const int row = list->model()->rowOf(id);
    return row < 0 ? nullptr : &list->model()->item(row);
}

QStringList rowIds(const ItemList *list)
{
    QStringList ids;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        ids << list->model()->item(row).id.toString();
    return ids;
}

// The page as the navigator's first page once its first load ended; null if it never did.
SalesPage *showPage(Navigator &navigator, SessionProvider &session)
{
    auto *page = new SalesPage(session, false);
    // The spy exists before the page is shown, so a load that finishes during show() is still
    // recorded. The return accepts either a later signal or one already caught.
    QSignalSpy loads(page, &SalesPage::loaded);
    navigator.setFirstPage(page);
    navigator.resize(480, 760);
    navigator.show();
    return loads.wait(10000) || !loads.isEmpty() ? page : nullptr;
}

// Polls the topmost modal overlay over `window` for up to 3 s. It returns that overlay cast to T,
// or null if none of that type appeared.
template <typename T> T *waitForOverlay(QWidget *window)
{
    T *found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            found = qobject_cast<T *>(ModalOverlay::topmost(window));
            return found != nullptr;
        },
        3000);
    return shown ? found : nullptr;
}

bool waitForSignal(QSignalSpy &spy)
{
    // The emission may already be recorded when this is called, and QSignalSpy::wait only sees new
    // ones, so the spy is checked first.
    return !spy.isEmpty() || spy.wait(10000);
}

} // namespace

// The sales list, the sale detail and the receipt page against the real backend: sales made
// through SalesRepository::create, listed and filtered, cancelled from the detail.
class SalesPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listShowsEachSaleAndFilters();
    void filterSheetKeepsAnInvertedRangeOpen();
    void detailShowsCostsAndCancelsWithAReason();
    void receiptReadsTheSaleAndTheStoreHeading();
    void renderPictures();

private:
    QTemporaryDir m_dir;
    QString m_email;
    QString m_organizationId;
    QString m_coffee;
    QString m_cake;
    QString m_rosaSale;
    QString m_walkInSale;
    QString m_deletedCustomerSale;
    QString m_cancelledSale;
};

// Four Café sales at 10 each: Rosa 3 units (30,00, cash), a walk-in 1 unit (10,00, PIX), Jorge 2
// units (20,00, cash), and 5 units by debit (50,00) that is then cancelled. The owner session
// lasts only through this slot, and each later slot signs in again.
void SalesPagesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::useTestBackend();
    m_email = testsupport::createAccount(m_dir.path(), QStringLiteral("vendas"), password);
    SignedInSession owner(m_dir.path(), m_email, m_email, password);
    m_organizationId = owner.organizationId();
    QVERIFY(!m_organizationId.isEmpty());
    m_coffee = createProduct(QStringLiteral("Café Torrado"), 10);
    m_cake = createProduct(QStringLiteral("Bolo de Fubá"), 100);
    // Customers are inserted with SQL into the owner's organization, and their ids come back
    // through `returning id`.
    const QString rosa = scalar("insert into public.customers (organization_id, name) "
                                "values ($1, 'Dona Rosa') returning id",
                                {text(m_organizationId)});
    const QString jorge = scalar("insert into public.customers (organization_id, name) "
                                 "values ($1, 'Seu Jorge') returning id",
                                 {text(m_organizationId)});
    m_rosaSale = sell(m_coffee, 3, QStringLiteral("cash"), rosa);
    m_walkInSale = sell(m_coffee, 1, QStringLiteral("pix"));
    m_deletedCustomerSale = sell(m_coffee, 2, QStringLiteral("cash"), jorge);
    m_cancelledSale = sell(m_coffee, 5, QStringLiteral("debit"));
    runTask(SalesRepository().cancel(m_cancelledSale, QStringLiteral("Cliente desistiu")));
    // A customer deleted after buying: the sale keeps the name it had.
    vendimo::test::sql("delete from public.customers where id = $1", {text(jorge)});
    // The Rosa sale on a known day, to filter the period by.
    vendimo::test::sql("update public.sales set sold_at = '2025-03-05T14:00:00-03:00' "
                       "where id = $1",
                       {text(m_rosaSale)});
}

void SalesPagesTest::listShowsEachSaleAndFilters()
{
    SignedInSession owner(m_dir.path(), m_email, m_email, password);
    Navigator navigator;
    SalesPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    QSignalSpy loads(page, &SalesPage::loaded);
    ItemList *list = page->list();
    QVERIFY(rowOf(list, m_rosaSale) && rowOf(list, m_walkInSale));
    QVERIFY(rowOf(list, m_deletedCustomerSale) && rowOf(list, m_cancelledSale));
    QVERIFY(page->newButton());
    QVERIFY(page->filterBadge()->text().isEmpty());

    struct Expected
    {
        QString id;
        QString title;
        QString payment;
        QString total;
        bool struck;
    };
    // Sales with no customer show 'Consumidor final'. Only the cancelled one has its total struck
    // out and the cancel icon.
    const QList<Expected> expected{
        {m_rosaSale, "Dona Rosa", "Dinheiro", "R$ 30,00", false},
        {m_walkInSale, "Consumidor final", "PIX", "R$ 10,00", false},
        {m_deletedCustomerSale, "Seu Jorge", "Dinheiro", "R$ 20,00", false},
        {m_cancelledSale, "Consumidor final", "Débito", "R$ 50,00", true},
    };
    for (const Expected &sale : expected) {
        const ListItem &row = *rowOf(list, sale.id);
        QCOMPARE(row.title, sale.title);
        // The subtitle has two lines: the date and time ending in ' — ' and the payment label,
        // then the seller.
        const QStringList lines = row.subtitle.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.first().endsWith(QStringLiteral(" — ") + sale.payment),
                 qPrintable(row.subtitle));
        QVERIFY(lines.last().startsWith(QStringLiteral("Vendedor: ")));
        QCOMPARE(row.trailingText, sale.total);
        QCOMPARE(row.trailingStruckOut, sale.struck);
        QCOMPARE(row.iconName, sale.struck ? QStringLiteral("cancel")
                                           : QStringLiteral("point_of_sale"));
    }
    // The sold_at edited in initTestCase shows as 05/03/2025 in the date part.
    QVERIFY(rowOf(list, m_rosaSale)->subtitle.startsWith(QStringLiteral("05/03/2025 ")));

    struct Case
    {
        const char *name;
        sale_rows::SalesFilter filter;
        QStringList ids;
        QString badge;
    };
    sale_rows::SalesFilter cancelled;
    cancelled.status = QStringLiteral("canceled");
    sale_rows::SalesFilter oneDay;
    oneDay.start = QDate(2025, 3, 5);
    oneDay.end = QDate(2025, 3, 5);
    sale_rows::SalesFilter dayBefore;
    dayBefore.start = QDate(2025, 3, 4);
    dayBefore.end = QDate(2025, 3, 4);
    sale_rows::SalesFilter totals;
    totals.minTotal = 15;
    totals.maxTotal = 30;
    totals.status = QStringLiteral("completed");
    // The badge counts the set filter fields: status alone is 1, start and end make 2, and
    // minimum, maximum and status make 3. The 15–30 range among completed sales takes Rosa's 30,00
    // and Jorge's 20,00. It leaves out the 10,00 sale and the cancelled 50,00 one.
    const QList<Case> cases{
        {"status canceled", cancelled, {m_cancelledSale}, "1"},
        {"same day for both ends", oneDay, {m_rosaSale}, "2"},
        {"a day without sales", dayBefore, {}, "2"},
        {"total range of completed sales", totals, {m_rosaSale, m_deletedCustomerSale}, "3"},
    };
    for (const Case &test : cases) {
        // Cleared before each filter so the wait sees this reload and not an earlier one.
        loads.clear();
        page->setFilter(test.filter);
        QVERIFY2(waitForSignal(loads), test.name);
        QStringList ids = rowIds(list);
        ids.sort();
        QStringList wanted = test.ids;
        wanted.sort();
        QVERIFY2(ids == wanted, test.name);
        QCOMPARE(page->filterBadge()->text(), test.badge);
    }
    // The last case left rows. The day without sales then turns the list into its empty state with
    // a message about the filters.
    QCOMPARE(list->state(), ItemList::State::Rows);
    loads.clear();
    page->setFilter(dayBefore);
    QVERIFY(waitForSignal(loads));
    QCOMPARE(list->state(), ItemList::State::Empty);
    QCOMPARE(list->emptyMessage(), QStringLiteral("Nenhuma venda encontrada para os filtros."));
}

void SalesPagesTest::filterSheetKeepsAnInvertedRangeOpen()
{
    SignedInSession owner(m_dir.path(), m_email, m_email, password);
    Navigator navigator;
    SalesPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    QSignalSpy loads(page, &SalesPage::loaded);

    // The filter button opens a BottomSheet whose content is a SalesFilterSheet, with no period
    // selected at first.
    QTest::mouseClick(page->filterButton(), Qt::LeftButton);
    auto *sheet = waitForOverlay<BottomSheet>(&navigator);
    QVERIFY(sheet);
    auto *content = qobject_cast<SalesFilterSheet *>(sheet->content());
    QVERIFY(content);
    QCOMPARE(content->startButton()->text(), QStringLiteral("De: Selecionar"));
    // An end before the start moves the start to it.
    content->setStart(QDate(2025, 3, 10));
    content->setEnd(QDate(2025, 3, 5));
    QCOMPARE(content->startButton()->text(), QStringLiteral("De: 05/03/2025"));
    QCOMPARE(content->endButton()->text(), QStringLiteral("Até: 05/03/2025"));
    // A minimum of 100 above a maximum of 50 is refused on apply. The message appears, the sheet
    // stays the topmost overlay, and no reload starts.
    content->minField()->setValue(100);
    content->maxField()->setValue(50);
    QTest::mouseClick(content->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(testsupport::shownMessage(navigator.window()),
                 QStringLiteral("O valor mínimo não pode ser maior que o máximo."));
    QCOMPARE(ModalOverlay::topmost(&navigator), sheet);
    QVERIFY(loads.isEmpty());

    // With the range fixed and a status chosen, start, end, minimum, maximum and status make 5 set
    // fields. No sale on 5 March reaches 100, so the list is empty.
    content->maxField()->setValue(200);
    content->statusChoice()->setCurrentIndex(1);
    QTest::mouseClick(content->applyButton(), Qt::LeftButton);
    QVERIFY(waitForSignal(loads));
    QCOMPARE(page->filter().activeCount(), 5);
    QCOMPARE(page->filterBadge()->text(), QStringLiteral("5"));
    QCOMPARE(page->list()->model()->rowCount(), 0);

    // "Limpar" lists everything again.
    loads.clear();
    QTest::mouseClick(page->filterButton(), Qt::LeftButton);
    sheet = waitForOverlay<BottomSheet>(&navigator);
    QVERIFY(sheet);
    content = qobject_cast<SalesFilterSheet *>(sheet->content());
    // Reopening the sheet shows the applied values, here the minimum of 100.
    QCOMPARE(content->minField()->value(), std::optional<double>(100));
    QTest::mouseClick(content->clearButton(), Qt::LeftButton);
    QVERIFY(waitForSignal(loads));
    QVERIFY(page->filter().isEmpty());
    QVERIFY(page->filterBadge()->text().isEmpty());
    // At least the four sales made in initTestCase come back.
    QVERIFY(page->list()->model()->rowCount() >= 4);
}

void SalesPagesTest::detailShowsCostsAndCancelsWithAReason()
{
    SignedInSession owner(m_dir.path(), m_email, m_email, password);
    // A fresh PIX sale of one Bolo at 100, whose total_cost SQL sets to 80. That gives a profit of
    // 20,00 and a margin of 20 / 80 = 25,0 %.
    const QString saleId = sell(m_cake, 1, QStringLiteral("pix"));
    vendimo::test::sql("update public.sales set total_cost = 80 where id = $1", {text(saleId)});
    Navigator navigator;
    auto *detail = new SaleDetailPage(owner.provider(), saleId);
    QSignalSpy loads(detail, &SaleDetailPage::loaded);
    // A placeholder first page lets the detail be pushed, so push returns the AsyncResult that the
    // detail finishes with.
    navigator.setFirstPage(new QWidget);
    navigator.resize(480, 900);
    navigator.show();
    const AsyncResult result = navigator.push(detail);
    QVERIFY(waitForSignal(loads));
    const QStringList shown = detail->shownTexts();
    QVERIFY2(shown.contains(QStringLiteral("Lucro: R$ 20,00")), qPrintable(shown.join('\n')));
    QVERIFY(shown.contains(QStringLiteral("Margem: 25,0%")));
    QVERIFY(shown.contains(QStringLiteral("Total da venda: R$ 100,00")));
    QVERIFY(shown.contains(QStringLiteral("Consumidor final")));
    QVERIFY(detail->pixButton());
    QVERIFY(detail->receiptButton());
    QVERIFY(detail->cancelButton());

    // "Voltar" leaves the sale as it was.
    QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
    auto *dialog = waitForOverlay<JustificationDialog>(&navigator);
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Cancelar venda"));
    QCOMPARE(dialog->reasonField()->label(), QStringLiteral("Justificativa *"));
    QTest::mouseClick(testsupport::buttonNamed(dialog, QStringLiteral("Voltar")), Qt::LeftButton);
    QTRY_VERIFY(!ModalOverlay::topmost(&navigator));
    QCOMPARE(scalar("select status from public.sales where id = $1", {text(saleId)}),
             QStringLiteral("completed"));

    QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
    dialog = waitForOverlay<JustificationDialog>(&navigator);
    QVERIFY(dialog);
    // The reason is typed with surrounding spaces, and the stored justification comes back
    // trimmed.
    QTest::keyClicks(dialog->reasonField()->editor(), QStringLiteral("  Troca de produto  "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The detail closes with true so the list reads again.
    QTRY_VERIFY_WITH_TIMEOUT(result.isFinished(), 10000);
    QCOMPARE(result.value().toBool(), true);
    QCOMPARE(scalar("select status || '|' || cancel_justification from public.sales where id = $1",
                    {text(saleId)}),
             QStringLiteral("canceled|Troca de produto"));

    // Read again, the cancelled sale offers neither the cancellation nor the PIX code.
    auto *again = new SaleDetailPage(owner.provider(), saleId);
    QSignalSpy againLoads(again, &SaleDetailPage::loaded);
    navigator.push(again);
    QVERIFY(waitForSignal(againLoads));
    QVERIFY(!again->cancelButton());
    QVERIFY(!again->pixButton());
    QVERIFY(again->shownTexts().contains(QStringLiteral("Venda cancelada: Troca de produto")));
}

void SalesPagesTest::receiptReadsTheSaleAndTheStoreHeading()
{
    SignedInSession owner(m_dir.path(), m_email, m_email, password);
    // Store data is written straight into the organization settings: legal name, CNPJ digits,
    // phone, an empty email, and custom_receipt on.
    vendimo::test::sql(
        "update public.organizations set settings = settings || jsonb_build_object('store', "
        "jsonb_build_object('legal_name', 'Vendas Teste Ltda', 'cnpj', '11222333000181', "
        "'phone', '(11) 4000-1000', 'email', '', 'custom_receipt', true)) where id = $1",
        {text(m_organizationId)});
    Navigator navigator;
    auto *page = new ReceiptPage(owner.provider(), m_cancelledSale);
    QSignalSpy settled(page, &ReceiptPage::storeDataSettled);
    navigator.setFirstPage(page);
    navigator.resize(480, 900);
    navigator.show();
    QVERIFY(waitForSignal(settled));
    QVERIFY(page->sale());
    QVERIFY(page->storeData());
    QVERIFY(page->view());
    const receipt::Content &content = page->view()->content();
    // The legal name becomes the title and the CNPJ digits are formatted. The empty email adds no
    // heading line, so two lines remain.
    QCOMPARE(content.title, QStringLiteral("Vendas Teste Ltda"));
    QCOMPARE(content.headingLines,
             (QStringList{QStringLiteral("CNPJ 11.222.333/0001-81"), QStringLiteral("(11) 4000-1000")}));
    QVERIFY(content.cancelled);
    QCOMPARE(page->appBar()->title(), QStringLiteral("Recibo"));
    QVERIFY(page->pdfButton()->isVisible());
    QVERIFY(page->pngButton()->isVisible());

    // Saving the PNG through the page writes the sheet's picture where the person chose.
    const QString target = m_dir.filePath(QStringLiteral("recibo-pagina.png"));
    // The injected action returns `target` as the chosen save path without asking anyone, so the
    // PNG lands in the temporary directory.
    page->setActions(ReceiptActions(
        [&target](QWidget *, const QString &, const QString &) { return target; }));
    QSignalSpy saved(page, &ReceiptPage::saved);
    QTest::mouseClick(page->pngButton(), Qt::LeftButton);
    QVERIFY(waitForSignal(saved));
    // The saved picture is as wide as the receipt view, and the PNG button is enabled again
    // afterwards.
    QCOMPARE(QImage(target).width(), page->view()->width());
    QVERIFY(page->pngButton()->isEnabled());

    // A sale that does not exist: the message and the retry.
    auto *missing = new ReceiptPage(owner.provider(), QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A random id that matches no sale: the page ends in its error view, with no sale and the PDF
    // button hidden.
    QSignalSpy missingLoads(missing, &ReceiptPage::loaded);
    navigator.push(missing);
    QVERIFY(waitForSignal(missingLoads));
    QVERIFY(!missing->sale());
    QVERIFY(!missing->errorView()->message().isEmpty());
    QVERIFY(!missing->pdfButton()->isVisible());
    // Removing the 'store' key leaves the organization without store data for the slots that
    // follow.
    vendimo::test::sql("update public.organizations set settings = settings - 'store' where id = $1",
                       {text(m_organizationId)});
}

// Saves pictures of the list, the open filter sheet, both sale details and the receipt. Each
// Navigator lives in its own scope or loop pass and is destroyed before the next one opens.
void SalesPagesTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_email, m_email, password);
    {
        Navigator navigator;
        SalesPage *page = showPage(navigator, owner.provider());
        QVERIFY(page);
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("sales_list")));
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        QVERIFY(waitForOverlay<BottomSheet>(&navigator));
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("sales_filter_sheet")));
    }
    for (const auto &[id, name] : {std::pair{m_rosaSale, "sale_detail"},
                                   std::pair{m_cancelledSale, "sale_detail_cancelled"}}) {
        Navigator navigator;
        auto *detail = new SaleDetailPage(owner.provider(), id);
        QSignalSpy loads(detail, &SaleDetailPage::loaded);
        navigator.setFirstPage(detail);
        navigator.resize(480, 900);
        navigator.show();
        QVERIFY(waitForSignal(loads));
        QVERIFY(testsupport::saveRender(&navigator, QString::fromLatin1(name)));
    }
    {
        Navigator navigator;
        auto *page = new ReceiptPage(owner.provider(), m_rosaSale, true);
        QSignalSpy settled(page, &ReceiptPage::storeDataSettled);
        navigator.setFirstPage(page);
        navigator.resize(480, 900);
        navigator.show();
        QVERIFY(waitForSignal(settled));
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("receipt_page")));
    }
}

VENDIMO_UI_TEST_MAIN(SalesPagesTest)
#include "sales_pages_test.moc"
