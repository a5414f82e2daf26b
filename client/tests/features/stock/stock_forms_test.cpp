/*
 * Drives the stock exit and adjustment forms as a person would, against the test backend, checking
 * what the forms refuse, what they send, and what the stock becomes. initTestCase creates an owner
 * and records the organization id. Each test signs in again under a fresh key from nextKey and
 * creates products with names of its own. Each page is wrapped in a Window, which pushes it onto a
 * Navigator and keeps the AsyncResult the page finishes with. The results are read back through
 * the repositories with stockOf, listExits and listAdjustments, or through adjustmentsOf.
 */
#include "features/products/data/products_repository.h"
#include "features/products/product_detail_page.h"
#include "features/sectors/data/sectors_repository.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/effective_instant_row.h"
#include "features/stock/stock_adjustment_form_page.h"
#include "features/stock/stock_exit_form_page.h"
#include "features/stock/stock_product_picker.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/card.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/time_picker_dialog.h"

#include "shared/widgets/ui_test_main.h"
#include "support/failure_of.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Every account created in this file signs in with this password.
const QString password = QStringLiteral("senha-certa-1");
// Every product made here is given this unit id.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// An active product with `stock` on hand from its opening stock.
QString createProduct(const QString &name, double stock, const QString &barcode = {})
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = 10;
    if (!barcode.isEmpty())
        input.barcode = barcode;
    // The stock argument is the opening stock; runTask blocks until the new id comes back.
    return runTask(ProductsRepository().create(input, stock));
}

// Reads the product back from the backend, so the value reflects what was stored, not what a form
// shows.
double stockOf(const QString &productId)
{
    return runTask(ProductsRepository().getById(productId)).currentStock;
}

// A new withdrawal sector's id.
QString createWithdrawalSector(const QString &name, const QString &organizationId)
{
    // The create call returns nothing used here, so the id is found afterwards by name among the
    // active withdrawal sectors. If two share a name, the first one listed is returned.
    runTask(SectorsRepository().create(false, name, organizationId));
    for (const Sector &sector : runTask(StockRepository().listActiveWithdrawalSectors())) {
        if (sector.name == name)
            return sector.id;
    }
    // An empty id means no sector with that name was listed; exitSavedLowersTheStock checks for
    // this.
    return {};
}

// How many adjustments of the product named `name` are listed.
qsizetype adjustmentsOf(const QString &name)
{
    // Counts every listed adjustment whose product name matches, including the one made for the
    // opening stock.
    const QList<StockMovement> adjustments = runTask(StockRepository().listAdjustments());
    return std::count_if(adjustments.cbegin(), adjustments.cend(),
                         [&name](const StockMovement &row) { return row.productName == name; });
}

template <typename PageType> bool waitLoaded(PageType *page)
{
    QSignalSpy spy(page, &PageType::loaded);
    // Already loaded counts at once; otherwise the spy waits up to 15 s, and the last check
    // accepts a page that stopped loading without the spy seeing the signal in time.
    return !page->isLoading() || spy.wait(15000) || !page->isLoading();
}

// A window whose first page stays under the pushed ones, as the shell opens pages.
struct Window
{
    Navigator navigator;
    // Finishes when the pushed page closes, carrying the value the page closed with.
    AsyncResult result;

    explicit Window(QWidget *page)
    {
        navigator.resize(560, 900);
        navigator.setFirstPage(new QWidget);
        navigator.show();
        // The first page stays under this one, so the form can close back to it.
        result = navigator.push(page);
    }

    bool closedWith(bool expected)
    {
        // Waits up to 15 s for the page to close, then compares the closing value as a bool; a
        // page still open gives false.
        return QTest::qWaitFor([this] { return result.isFinished(); }, 15000)
               && result.value().toBool() == expected;
    }
};

void typeInto(TextField *field, const QString &text)
{
    // Typing key by key lets the field refuse keys as it would for a person, so typing 45 over a
    // stock of 5 keeps only the 4.
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

// The exit and adjustment forms driven as a person would, against the real backend: what they
// refuse never reaches it, and what they send is what the stock becomes.
class StockFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitQuantityIsRefusedAsTyped();
    void exitStartsOnTheGivenProductOnlyWhenActive();
    void exitSavedLowersTheStock();
    void exitAboveTheStockTakenMeanwhileStaysInTheForm();
    void effectiveDateIsPickedThenItsTime();
    void adjustmentRefusesACountEqualToTheStock();
    void adjustmentShowsAndStoresTheDifference();
    void adjustmentNeedsAThreeLetterJustification();
    void productDetailOffersTheExitWithItsProduct();
    void renderPictures();

private:
    // Holds the session files for every account signed in during the run.
    QTemporaryDir m_dir;
    QString m_ownerEmail;
    QString m_organizationId;
    // Counts the sessions opened so far, so each key differs from the last.
    int m_sessions = 0;
    // Gives keys stock-forms-1, stock-forms-2 and so on, one per signed-in session.
    QString nextKey() { return QStringLiteral("stock-forms-%1").arg(++m_sessions); }
};

void StockFormsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("estoque"), password);
    // This session ends with initTestCase; every test opens its own.
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    m_organizationId = owner.organizationId();
    QVERIFY(!m_organizationId.isEmpty());
}

void StockFormsTest::exitQuantityIsRefusedAsTyped()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString id = createProduct(QStringLiteral("Detergente Saída"), 5);
    auto *form = new StockExitFormPage(owner.provider(), id);
    Window window(form);
    QVERIFY(waitLoaded(form));
    TextField *quantity = form->quantityField();
    // The suffix shows the product's stock of 5 as the largest amount that can be typed.
    QCOMPARE(quantity->suffixText(), QStringLiteral("Máx: 5"));

    struct Case
    {
        const char *label;
        QString typed;
        QString kept;
    };
    // Each case clears the field first; "kept" is what the field still holds after the keys are
    // typed.
    const QList<Case> cases{
        {"above the stock", QStringLiteral("6"), QString()},
        {"the whole stock", QStringLiteral("5"), QStringLiteral("5")},
        {"letters", QStringLiteral("abc"), QString()},
        {"a digit past the stock", QStringLiteral("45"), QStringLiteral("4")},
        {"a decimal comma", QStringLiteral("2,5"), QStringLiteral("2,5")},
    };
    for (const Case &c : cases) {
        typeInto(quantity, c.typed);
        QVERIFY2(quantity->text() == c.kept, c.label);
    }

    // Zero passes while typing but is refused on saving, as is the missing sector, so nothing
    // reaches the backend.
    typeInto(quantity, QStringLiteral("0"));
    form->saveButton()->click();
    QCOMPARE(quantity->errorText(), QStringLiteral("Quantidade inválida"));
    QCOMPARE(form->sectorField()->errorText(), QStringLiteral("Selecione o setor de retirada"));
    QCOMPARE(stockOf(id), 5.0);
    // The form is still open, not closed with any result.
    QVERIFY(!window.result.isFinished());
}

void StockFormsTest::exitStartsOnTheGivenProductOnlyWhenActive()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString active = createProduct(QStringLiteral("Sabão Ativo"), 2);
    const QString inactive = createProduct(QStringLiteral("Sabão Inativo"), 2);
    // The product is made inactive after it is created, so it exists but must not be preselected.
    runTask(ProductsRepository().setStatus(inactive, QStringLiteral("inactive")));

    struct Case
    {
        const char *label;
        QString productId;
        QString chosenName;
    };
    const QList<Case> cases{
        {"active", active, QStringLiteral("Sabão Ativo")},
        {"inactive", inactive, QString()},
        {"none given", QString(), QString()},
    };
    for (const Case &c : cases) {
        auto *form = new StockExitFormPage(owner.provider(), c.productId);
        Window window(form);
        QVERIFY2(waitLoaded(form), c.label);
        // An inactive product or no product at all both leave the picker empty.
        const std::optional<Product> &chosen = form->productPicker()->product();
        QVERIFY2((chosen ? chosen->name : QString()) == c.chosenName, c.label);
    }

    // Without a product nothing is sent, whatever else is filled in.
    auto *form = new StockExitFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    form->saveButton()->click();
    // The missing product is reported on the form's error line.
    QCOMPARE(form->errorLine()->message(), QStringLiteral("Selecione um produto."));
}

void StockFormsTest::exitSavedLowersTheStock()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString id = createProduct(QStringLiteral("Papel Toalha Saída"), 8);
    // An empty id here would mean the sector could not be found by its name.
    const QString sector = createWithdrawalSector(QStringLiteral("Limpeza"), m_organizationId);
    QVERIFY(!sector.isEmpty());
    auto *form = new StockExitFormPage(owner.provider(), id);
    Window window(form);
    QVERIFY(waitLoaded(form));
    typeInto(form->quantityField(), QStringLiteral("3"));
    // The sector is selected by the id stored as the item's data, not by its position.
    form->sectorField()->setCurrentIndex(form->sectorField()->findData(sector));
    // The spaces around the note do not keep the form from closing with true.
    form->noteField()->setText(QStringLiteral("  reposição do banheiro  "));
    form->saveButton()->click();
    QVERIFY(window.closedWith(true));

    // The opening stock of 8 less the 3 taken out leaves 5.
    QCOMPARE(stockOf(id), 5.0);
    const QList<StockMovement> exits = runTask(StockRepository().listExits());
    // Finds the exit by product name, which is unique to this test.
    const auto stored = std::find_if(exits.cbegin(), exits.cend(), [](const StockMovement &exit) {
        return exit.productName == QStringLiteral("Papel Toalha Saída");
    });
    QVERIFY(stored != exits.cend());
    QCOMPARE(stored->quantity, 3.0);
    QCOMPARE(stored->withdrawalSectorName.value_or(QString()), QStringLiteral("Limpeza"));
}

void StockFormsTest::exitAboveTheStockTakenMeanwhileStaysInTheForm()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString id = createProduct(QStringLiteral("Café Saída"), 5);
    const QString sector = createWithdrawalSector(QStringLiteral("Copa"), m_organizationId);
    auto *form = new StockExitFormPage(owner.provider(), id);
    Window window(form);
    QVERIFY(waitLoaded(form));

    // Someone else takes most of it while the form still shows 5.
    StockExitInput taken;
    taken.productId = id;
    taken.quantity = 4;
    taken.withdrawalSectorId = sector;
    runTask(StockRepository().createExit(taken));
    StockExitInput tooMuch = taken;
    tooMuch.quantity = 5;
    // A direct exit of 5 is refused; its message is kept, so the form can be checked for the
    // backend's own refusal text.
    const QString refusal = testsupport::failureOf(StockRepository().createExit(tooMuch));
    QVERIFY(!refusal.isEmpty());

    typeInto(form->quantityField(), QStringLiteral("5"));
    form->sectorField()->setCurrentIndex(form->sectorField()->findData(sector));
    form->saveButton()->click();
    // Waits for the backend's answer, which shows up on the error line.
    QVERIFY(QTest::qWaitFor([form] { return !form->errorLine()->message().isEmpty(); }, 15000));
    QCOMPARE(form->errorLine()->message(), refusal);
    // After the refusal the form stays open, with its button enabled and the typed quantity kept,
    // so the person can correct it.
    QVERIFY(form->saveButton()->isEnabled());
    QCOMPARE(form->quantityField()->text(), QStringLiteral("5"));
    QVERIFY(!window.result.isFinished());
    // Only the direct exit of 4 was stored, leaving 1.
    QCOMPARE(stockOf(id), 1.0);
}

void StockFormsTest::effectiveDateIsPickedThenItsTime()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    auto *form = new StockExitFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    EffectiveInstantRow *row = form->effectiveRow();
    QCOMPARE(row->subtitle(), QStringLiteral("Agora (padrão)"));
    // Clicked where a person sees it, once the pushed page is laid out.
    QTRY_VERIFY(row->isVisible() && !row->visibleRegion().isEmpty());
    const QDate today = QDate::currentDate();

    // Cancelling the date changes nothing.
    QTest::mouseClick(row, Qt::LeftButton);
    DatePickerDialog *date = nullptr;
    QTRY_VERIFY(
        (date = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(&window.navigator))));
    // The calendar runs from 1 January five years back to 1 January of next year, the same range
    // the rule tests check.
    QCOMPARE(date->calendar()->minimumDate(), QDate(today.year() - 5, 1, 1));
    QCOMPARE(date->calendar()->maximumDate(), QDate(today.year() + 1, 1, 1));
    QTest::mouseClick(testsupport::buttonNamed(date, QStringLiteral("Cancelar")), Qt::LeftButton);
    QTRY_VERIFY(!ModalOverlay::topmost(&window.navigator));
    // Cancelling the date closes the picker and leaves no instant, so the entry keeps meaning now.
    QCOMPARE(row->instant(), std::nullopt);

    // A date, then a time.
    const QDate picked = today.addDays(-3);
    QTest::mouseClick(row, Qt::LeftButton);
    QTRY_VERIFY(
        (date = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(&window.navigator))));
    date->calendar()->setSelectedDate(picked);
    QTest::mouseClick(testsupport::buttonNamed(date, QStringLiteral("OK")), Qt::LeftButton);
    TimePickerDialog *time = nullptr;
    QTRY_VERIFY(
        (time = qobject_cast<TimePickerDialog *>(ModalOverlay::topmost(&window.navigator))));
    // The time is set on the dialog's time edit before OK is pressed.
    time->timeEdit()->setTime(QTime(9, 30));
    QTest::mouseClick(testsupport::buttonNamed(time, QStringLiteral("OK")), Qt::LeftButton);
    QTRY_VERIFY(row->instant().has_value());
    QCOMPARE(*row->instant(), QDateTime(picked, QTime(9, 30)));
    QCOMPARE(row->subtitle(), formatDateTime(QDateTime(picked, QTime(9, 30))));

    // Picking again starts there; cancelling the time keeps 09:30 on the new date.
    QTest::mouseClick(row, Qt::LeftButton);
    QTRY_VERIFY(
        (date = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(&window.navigator))));
    // Reopening starts the calendar on the date picked before.
    QCOMPARE(date->selectedDate(), picked);
    date->calendar()->setSelectedDate(picked.addDays(1));
    QTest::mouseClick(testsupport::buttonNamed(date, QStringLiteral("OK")), Qt::LeftButton);
    QTRY_VERIFY(
        (time = qobject_cast<TimePickerDialog *>(ModalOverlay::topmost(&window.navigator))));
    // The time dialog opens on the time chosen before, 09:30.
    QCOMPARE(time->selectedTime(), QTime(9, 30));
    QTest::mouseClick(testsupport::buttonNamed(time, QStringLiteral("Cancelar")), Qt::LeftButton);
    // Cancelling the time keeps 09:30 on the newly picked date.
    QTRY_COMPARE(row->instant(),
                 std::optional<QDateTime>(QDateTime(picked.addDays(1), QTime(9, 30))));
}

void StockFormsTest::adjustmentRefusesACountEqualToTheStock()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    // The barcode makes the product findable through the picker's code lookup.
    const QString id = createProduct(QStringLiteral("Arroz Igual"), 10, QStringLiteral("7890001"));
    auto *form = new StockAdjustmentFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));

    // Found by its code, as a scanner types it.
    form->productPicker()->barcodeField()->setText(QStringLiteral(" 7890001 "));
    runTask(form->productPicker()->lookUpBarcode());
    QVERIFY(form->productPicker()->product());
    QCOMPARE(form->productPicker()->product()->id, id);

    typeInto(form->countField(), QStringLiteral("10"));
    form->justificationField()->setText(QStringLiteral("Contagem mensal"));
    // A count of 10 against a stock of 10 shows a difference of 0.
    QCOMPARE(form->differenceText(), QStringLiteral("0"));
    // The opening stock is itself an adjustment: whatever is listed now must stay as it is.
    const qsizetype before = adjustmentsOf(QStringLiteral("Arroz Igual"));
    form->saveButton()->click();
    QCOMPARE(form->errorLine()->message(), QStringLiteral("Contagem igual ao estoque do sistema."));
    // Gives a save that might have been sent time to land before the adjustments are counted
    // again.
    QTest::qWait(300);
    QVERIFY(!window.result.isFinished());
    // No new adjustment was stored, and the stock stays at 10.
    QCOMPARE(adjustmentsOf(QStringLiteral("Arroz Igual")), before);
    QCOMPARE(stockOf(id), 10.0);
}

void StockFormsTest::adjustmentShowsAndStoresTheDifference()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    struct Case
    {
        QString name;
        QString counted;
        QString shown;
        double stored;
        double stock;
        bool gain;
    };
    // Each product starts with 10: a count of 7 stores -3, a count of 0 stores -10, and a count of
    // 12 stores +2 shown as "+2".
    const QList<Case> cases{
        {QStringLiteral("Feijão Perda"), QStringLiteral("7"), QStringLiteral("-3"), -3, 7, false},
        {QStringLiteral("Feijão Zerado"), QStringLiteral("0"), QStringLiteral("-10"), -10, 0,
         false},
        {QStringLiteral("Feijão Ganho"), QStringLiteral("12"), QStringLiteral("+2"), 2, 12, true},
    };
    for (const Case &c : cases) {
        const QString id = createProduct(c.name, 10);
        auto *form = new StockAdjustmentFormPage(owner.provider());
        Window window(form);
        QVERIFY(waitLoaded(form));
        QVERIFY(form->productPicker()->chooseById(id));
        // The difference card stays hidden until a count is typed.
        QVERIFY(form->differenceCard()->isHidden());
        typeInto(form->countField(), c.counted);
        QVERIFY(!form->differenceCard()->isHidden());
        QCOMPARE(form->differenceText(), c.shown);
        // Green for a gain, orange otherwise, both faint.
        const QColor tint = form->differenceTint();
        // The tint's alpha is about 0.1 in every case.
        QVERIFY(qAbs(tint.alphaF() - 0.1) < 0.01);
        QCOMPARE(tint.green() > tint.red(), c.gain);
        form->justificationField()->setText(QStringLiteral("Quebra na prateleira"));
        form->saveButton()->click();
        // The product name labels a failure, so it shows which case failed.
        QVERIFY2(window.closedWith(true), qPrintable(c.name));
        // The stock becomes the count itself.
        QCOMPARE(stockOf(id), c.stock);
        // Newest first: the count comes before the opening stock's adjustment.
        const QList<StockMovement> adjustments = runTask(StockRepository().listAdjustments());
        const auto stored
            = std::find_if(adjustments.cbegin(), adjustments.cend(),
                           [&c](const StockMovement &row) { return row.productName == c.name; });
        QVERIFY2(stored != adjustments.cend(), qPrintable(c.name));
        // The stored quantity is the signed difference, not the count.
        QCOMPARE(stored->quantity, c.stored);
    }
}

void StockFormsTest::adjustmentNeedsAThreeLetterJustification()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString id = createProduct(QStringLiteral("Óleo Justificado"), 4);
    auto *form = new StockAdjustmentFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    QVERIFY(form->productPicker()->chooseById(id));
    typeInto(form->countField(), QStringLiteral("3"));

    // Trimmed, this leaves "ok", two letters, which is refused.
    form->justificationField()->setText(QStringLiteral("  ok  "));
    form->saveButton()->click();
    QCOMPARE(form->justificationField()->errorText(), QStringLiteral("Informe a justificativa"));
    // Waits briefly, so a save that might have been sent would show in the stock.
    QTest::qWait(300);
    QCOMPARE(stockOf(id), 4.0);

    // Three letters are accepted, so the form closes with true and the stock becomes the count of
    // 3.
    form->justificationField()->setText(QStringLiteral("vaz"));
    form->saveButton()->click();
    QVERIFY(window.closedWith(true));
    QCOMPARE(stockOf(id), 3.0);
}

void StockFormsTest::productDetailOffersTheExitWithItsProduct()
{
    QString id;
    {
        // The owner creates the product and is signed out before each member signs in.
        SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
        id = createProduct(QStringLiteral("Vassoura Detalhe"), 6);
    }
    testsupport::AccountOptions viewer;
    viewer.joinOrganizationId = m_organizationId;
    viewer.permissions = {QStringLiteral("view_products")};
    // Starts from the viewer's options and adds register_exits.
    testsupport::AccountOptions stocker = viewer;
    stocker.permissions << QStringLiteral("register_exits");
    struct Case
    {
        const char *label;
        testsupport::AccountOptions options;
        bool offered;
    };
    const QList<Case> cases{{"without register_exits", viewer, false},
                            {"with register_exits", stocker, true}};
    for (const Case &c : cases) {
        // Each case creates a new account in the same organization, holding only that case's
        // permissions.
        const QString email = testsupport::createAccount(m_dir.path(), QStringLiteral("detalhe"),
                                                         password, c.options);
        SignedInSession member(m_dir.path(), nextKey(), email, password);
        auto *detail = new ProductDetailPage(member.provider(), id);
        Window window(detail);
        QVERIFY2(waitLoaded(detail), c.label);
        MaterialButton *exitButton = testsupport::buttonNamed(detail, QStringLiteral("Saída"));
        QVERIFY2((exitButton != nullptr) == c.offered, c.label);
        // No button means the case ends here; that it was expected is already checked above.
        if (!exitButton)
            continue;
        exitButton->click();
        // The click pushes the exit form onto the same navigator at once.
        auto *form = qobject_cast<StockExitFormPage *>(window.navigator.currentPage());
        QVERIFY(form);
        QVERIFY(waitLoaded(form));
        QVERIFY(form->productPicker()->product());
        QCOMPARE(form->productPicker()->product()->id, id);
    }
}

void StockFormsTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString id = createProduct(QStringLiteral("Álcool em Gel 500 ml"), 12);
    // Creates a sector, so the exit form's sector dropdown has an item to select.
    createWithdrawalSector(QStringLiteral("Recepção"), m_organizationId);
    {
        auto *form = new StockExitFormPage(owner.provider(), id);
        Window window(form);
        QVERIFY(waitLoaded(form));
        typeInto(form->quantityField(), QStringLiteral("2"));
        // Selects the first sector listed.
        form->sectorField()->setCurrentIndex(0);
        form->noteField()->setText(QStringLiteral("Uso na recepção"));
        QVERIFY(testsupport::saveRender(&window.navigator, QStringLiteral("stock_exit_form")));
    }
    {
        // Nothing chosen yet, after pressing the button.
        auto *form = new StockExitFormPage(owner.provider());
        Window window(form);
        QVERIFY(waitLoaded(form));
        form->saveButton()->click();
        QVERIFY(
            testsupport::saveRender(&window.navigator, QStringLiteral("stock_exit_form_refused")));
    }
    {
        auto *form = new StockAdjustmentFormPage(owner.provider());
        Window window(form);
        QVERIFY(waitLoaded(form));
        // A count of 9 against the stock of 12 shows a loss of 3 in the render.
        QVERIFY(form->productPicker()->chooseById(id));
        typeInto(form->countField(), QStringLiteral("9"));
        form->justificationField()->setText(QStringLiteral("Inventário de dezembro"));
        QVERIFY(
            testsupport::saveRender(&window.navigator, QStringLiteral("stock_adjustment_form")));
    }
}

VENDIMO_UI_TEST_MAIN(StockFormsTest)
#include "stock_forms_test.moc"
