/*
 * Drives the stock entry form and its payment-terms page through their widgets against the test
 * backend, checking when saving goes to the terms page, what entry and payables end up stored, and
 * that a repeated request stores only one entry. initTestCase creates an owner and two members of
 * the same organization: a buyer holding manage_payable and a clerk without it. Each test makes
 * its own product through makeProduct, signs a member in, and opens the form in a Navigator with
 * openForm. It then reads the results back with entriesOf and payablesOf. init removes the stored
 * create-payable setting before every test, so tests that need it on set it themselves.
 */
#include "features/products/data/products_repository.h"
#include "features/products/product_detail_page.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/stock_entry_form_page.h"
#include "features/stock/stock_entry_preferences.h"
#include "features/stock/stock_entry_terms_page.h"
#include "features/suppliers/data/suppliers_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"
#include "shared/navigation/navigator.h"
#include "shared/utils/formats.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/time_picker_dialog.h"

#include "shared/widgets/ui_test_main.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Every account created in this file signs in with this password.
const QString password = QStringLiteral("senha-certa-1");
// Every product made here is given this unit id.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// A product as its owner registers it, with stock 5. Signs the owner in and out again, so
// make products before signing in the member who uses them.
Product makeProduct(const QString &ownerEmail, const QString &name,
                    std::optional<double> purchasePrice = std::nullopt, bool createPayable = false,
                    const QString &description = {})
{
    // Holds the maker's session files only for this call; the directory is removed when the
    // function returns.
    const QTemporaryDir sessions;
    SignedInSession owner(sessions.path(), QStringLiteral("maker"), ownerEmail, password);
    const ProductsRepository products;
    ProductInput input;
    // Six characters of a fresh UUID keep each product's name apart from earlier runs and other
    // tests, since entriesOf finds entries by product name alone.
    input.name = name + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::Id128).left(6);
    input.unitId = unitId;
    input.salePrice = 20;
    input.purchasePrice = purchasePrice;
    if (!description.isEmpty())
        input.description = description;
    // Five is the opening stock; runTask blocks until the backend answers and yields the new
    // product's id.
    const QString id = runTask(products.create(input, 5));
    // The product's own payable flag is set in a second call, after the product exists.
    if (createPayable)
        runTask(products.setCreatePayable(id, true));
    // The product is read back by id, so the caller gets the stored name with its suffix, the flag
    // and the purchase price.
    return runTask(products.getById(id));
}

// The form as the shell opens it, over an empty first page, once its products are read.
StockEntryFormPage *openForm(Navigator &navigator, SessionProvider &session,
                             const QString &productId = {})
{
    // A fixed window size keeps the saved renders comparable.
    navigator.resize(560, 900);
    navigator.setFirstPage(new QWidget);
    navigator.show();
    auto *form = new StockEntryFormPage(session, productId);
    QSignalSpy loaded(form, &StockEntryFormPage::loaded);
    navigator.push(form);
    // The wait happens only while the form is still loading; a form that had already loaded would
    // never emit loaded again, and the wait would time out. A timeout returns nullptr, which every
    // caller checks with QVERIFY.
    if (form->isLoading() && !loaded.wait(15000))
        return nullptr;
    return form;
}

// Clears the field and then types the digits key by key, so the money mask handles each one as it
// would from a keyboard.
void typeMoney(MoneyMaskInput *input, const QString &digits)
{
    input->lineEdit()->clear();
    QTest::keyClicks(input->lineEdit(), digits);
}

// Presses the button of the dialog on top of `window`.
void pressInDialog(QWidget *window, const QString &button)
{
    // QVERIFY returns from this helper only, so a failure here is recorded while the calling test
    // keeps running.
    ModalOverlay *dialog = ModalOverlay::topmost(window);
    QVERIFY(dialog);
    MaterialButton *found = testsupport::buttonNamed(dialog, button);
    QVERIFY(found);
    found->click();
}

// Lists every entry the signed-in session can see and keeps those whose product name matches; an
// entry without a name is compared as an empty string.
QList<StockEntry> entriesOf(const QString &productName)
{
    QList<StockEntry> found;
    for (const StockEntry &entry : runTask(StockRepository().listEntries())) {
        if (entry.productName.value_or(QString()) == productName)
            found.append(entry);
    }
    return found;
}

// The entry's payables as "yyyy-MM-dd amount", by due date, read by the organization's owner.
QStringList payablesOf(const QString &entryId)
{
    // Reads the accounts_payable table directly through the shared client instead of a repository,
    // filtered by the entry and ordered by due date.
    PostgrestQuery query = SupabaseBootstrap::client().from(QStringLiteral("accounts_payable"));
    query.select(QStringLiteral("amount, due_date"))
        .eq(QStringLiteral("stock_entry_id"), entryId)
        .order(QStringLiteral("due_date"));
    QStringList lines;
    for (const QJsonValue &row : runTask(query.rows())) {
        const QJsonObject object = row.toObject();
        // The amount is formatted with two decimals, so a stored 33.34 reads "33.34" and a stored
        // 100 reads "100.00".
        lines << object.value(QLatin1String("due_date")).toString() + QLatin1Char(' ')
                     + QString::number(object.value(QLatin1String("amount")).toDouble(), 'f', 2);
    }
    return lines;
}

} // namespace

// The entry form and its terms page driven through their widgets against the real backend:
// when a purchase becomes accounts payable, what is stored, and what a repeat stores.
class StockEntryPagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Creates the accounts once for the whole run; the slots below rely on the three emails it
    // fills in.
    void initTestCase();
    void init();
    void termsOnlyWithPayablesAndACost_data();
    void termsOnlyWithPayablesAndACost();
    void productFlagReplacesStoredChoice();
    void pickedInstantIsTheStoredOne();
    void repeatedSaveStoresOneEntry();
    void termsPreviewIsWhatIsStored();
    void installmentLinesFollowTheTerms_data();
    void installmentLinesFollowTheTerms();
    void customDatesRefuseEmptyAndRepeats();
    void detailOpensTheFormWithItsProduct();
    void renderPictures();

private:
    // Holds the session files of every account signed in during the run.
    QTemporaryDir m_dir;
    QString m_ownerEmail;
    // A member with the common stock permissions plus manage_payable.
    QString m_buyerEmail;
    // A member with the common stock permissions only, so the form shows it no payable switch.
    QString m_clerkEmail;
};

void StockEntryPagesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("estoque"), password);
    QString organizationId;
    {
        // The scope signs the owner out as soon as the organization id has been read.
        SignedInSession owner(m_dir.path(), QStringLiteral("owner"), m_ownerEmail, password);
        organizationId = owner.organizationId();
    }
    // Picked instants are local times read in the organization's zone: the shop's computer
    // keeps the shop's clock, so this machine's zone is the organization's.
    vendimo::test::sql("update public.organizations set time_zone = $1 where id = $2",
                       {QTimeZone::systemTimeZoneId().toStdString(), organizationId.toStdString()});
    // The permissions both members share: viewing products, registering entries and viewing costs.
    const QStringList entries{QStringLiteral("view_products"), QStringLiteral("register_entries"),
                              QStringLiteral("view_costs")};
    testsupport::AccountOptions buyer;
    buyer.joinOrganizationId = organizationId;
    buyer.permissions = entries + QStringList{QStringLiteral("manage_payable")};
    m_buyerEmail
        = testsupport::createAccount(m_dir.path(), QStringLiteral("compras"), password, buyer);
    testsupport::AccountOptions clerk;
    clerk.joinOrganizationId = organizationId;
    clerk.permissions = entries;
    m_clerkEmail
        = testsupport::createAccount(m_dir.path(), QStringLiteral("recebe"), password, clerk);
}

void StockEntryPagesTest::init()
{
    // Removes the stored choice before each test, so a value left by an earlier test cannot decide
    // the switch's starting state.
    QSettings().remove(QStringLiteral("stock_entry_create_payable"));
}

void StockEntryPagesTest::termsOnlyWithPayablesAndACost_data()
{
    QTest::addColumn<bool>("buyer");
    QTest::addColumn<QString>("costDigits");
    QTest::addColumn<bool>("termsExpected");

    // A buyer with a cost of zero: there is nothing to pay, so saving stores the entry directly,
    // with no terms page.
    QTest::newRow("cost zero books no payables") << true << QStringLiteral("000") << false;
    // A clerk gets no terms page even though both the stored choice and the product flag are on.
    QTest::newRow("without manage_payable whatever is stored")
        << false << QStringLiteral("1000") << false;
    // Only a buyer entering a real cost goes on to the terms page.
    QTest::newRow("a cost with payables on") << true << QStringLiteral("1000") << true;
}

void StockEntryPagesTest::termsOnlyWithPayablesAndACost()
{
    QFETCH(bool, buyer);
    QFETCH(QString, costDigits);
    QFETCH(bool, termsExpected);
    // Turns on both the stored choice and the product's flag (the true passed to makeProduct), so
    // only the member and the cost decide the outcome.
    StockEntryPreferences::setCreatePayable(true);
    const Product product = makeProduct(m_ownerEmail, QStringLiteral("Arroz"), std::nullopt, true);
    SignedInSession member(m_dir.path(), QStringLiteral("member"),
                           buyer ? m_buyerEmail : m_clerkEmail, password);
    Navigator navigator;
    StockEntryFormPage *form = openForm(navigator, member.provider(), product.id);
    QVERIFY(form);
    // The switch exists only for a member holding manage_payable.
    QCOMPARE(form->payableSwitch() != nullptr, buyer);
    form->quantityField()->setText(QStringLiteral("10"));
    typeMoney(form->costField(), costDigits);
    // The form is destroyed when it closes after a direct save, so its destroyed signal marks that
    // the save finished.
    QSignalSpy finished(form, &QObject::destroyed);
    form->saveButton()->click();
    if (termsExpected) {
        QTRY_VERIFY(qobject_cast<StockEntryTermsPage *>(navigator.currentPage()));
        // While the terms page is open, nothing has been stored yet; the entry waits for the terms
        // to be saved.
        QVERIFY(entriesOf(product.name).isEmpty());
        return;
    }
    QVERIFY(finished.wait(15000));
    const QList<StockEntry> entries = entriesOf(product.name);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().quantity, 10.0);
    // A direct save stores the entry with no accounts payable attached.
    QVERIFY(payablesOf(entries.first().id).isEmpty());
}

void StockEntryPagesTest::productFlagReplacesStoredChoice()
{
    // The stored choice starts on, so the switch opens checked when no product is given.
    StockEntryPreferences::setCreatePayable(true);
    // Two products with opposite flags: an 8.00 purchase with payables off, and a 12.00 purchase
    // with payables on.
    const Product cash = makeProduct(m_ownerEmail, QStringLiteral("Feijão"), 8.0, false);
    const Product credit = makeProduct(m_ownerEmail, QStringLiteral("Café"), 12.0, true);
    SignedInSession buyer(m_dir.path(), QStringLiteral("buyer"), m_buyerEmail, password);
    Navigator navigator;
    StockEntryFormPage *form = openForm(navigator, buyer.provider());
    QVERIFY(form);
    MaterialSwitch *payable = form->payableSwitch();
    QVERIFY(payable);
    QVERIFY(payable->isChecked());

    // Choosing a product replaces the switch with that product's flag and fills the cost from its
    // purchase price.
    form->chooseProduct(cash);
    QVERIFY(!payable->isChecked());
    QCOMPARE(form->costField()->value(), std::optional<double>(8.0));
    // A click on the switch writes the person's choice back to the preferences, turning it on
    // here.
    payable->click();
    QVERIFY(payable->isChecked());
    QVERIFY(StockEntryPreferences::createPayable());

    // The next product's flag again overrides whatever the switch showed, here turning it back on.
    form->chooseProduct(credit);
    QVERIFY(payable->isChecked());
    payable->click();
    // Turning it off by hand stores off, and the form opened below starts from that.
    QVERIFY(!StockEntryPreferences::createPayable());

    // The next form starts on what was stored last.
    Navigator again;
    StockEntryFormPage *next = openForm(again, buyer.provider());
    QVERIFY(next);
    QVERIFY(!next->payableSwitch()->isChecked());
}

void StockEntryPagesTest::pickedInstantIsTheStoredOne()
{
    // A clerk is enough here, since only the entry's instant matters, not any payables.
    const Product product = makeProduct(m_ownerEmail, QStringLiteral("Sal"), 2.5);
    SignedInSession clerk(m_dir.path(), QStringLiteral("clerk"), m_clerkEmail, password);
    Navigator navigator;
    StockEntryFormPage *form = openForm(navigator, clerk.provider(), product.id);
    QVERIFY(form);
    // Before anything is picked, the row shows the default text and the entry takes the current
    // moment.
    QCOMPARE(form->effectiveRow()->subtitle(), QStringLiteral("Agora (padrão)"));
    // Three days back stays inside the range the date picker offers.
    const QDate day = QDate::currentDate().addDays(-3);
    const QTime time(9, 41);

    // Opens the date dialog; confirming it opens the time dialog, and only after both does the
    // form hold an instant.
    form->pickEffectiveAt();
    QTRY_VERIFY(qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(&navigator)));
    qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(&navigator))->setSelectedDate(day);
    pressInDialog(&navigator, QStringLiteral("OK"));
    QTRY_VERIFY(qobject_cast<TimePickerDialog *>(ModalOverlay::topmost(&navigator)));
    qobject_cast<TimePickerDialog *>(ModalOverlay::topmost(&navigator))->setSelectedTime(time);
    pressInDialog(&navigator, QStringLiteral("OK"));
    // A local date and time, read in the organization's zone set in initTestCase.
    const QDateTime chosen(day, time);
    // QTRY waits for the dialogs to close and the form to take the instant.
    QTRY_COMPARE(form->effectiveAt(), std::optional<QDateTime>(chosen));
    QCOMPARE(form->effectiveRow()->subtitle(), formatDateTime(chosen));

    // Cancelling the date leaves the instant as it was.
    form->pickEffectiveAt();
    QTRY_VERIFY(qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(&navigator)));
    pressInDialog(&navigator, QStringLiteral("Cancelar"));
    QTRY_VERIFY(!ModalOverlay::topmost(&navigator));
    // Cancelling at the date step keeps the instant chosen before.
    QCOMPARE(form->effectiveAt(), std::optional<QDateTime>(chosen));

    form->quantityField()->setText(QStringLiteral("3"));
    QSignalSpy finished(form, &QObject::destroyed);
    form->saveButton()->click();
    QVERIFY(finished.wait(15000));
    const QList<StockEntry> entries = entriesOf(product.name);
    QCOMPARE(entries.size(), 1);
    // The backend returns the stored instant, and converted to local time it equals the instant
    // picked.
    QCOMPARE(entries.first().effectiveAt.toLocalTime(), chosen);
}

void StockEntryPagesTest::repeatedSaveStoresOneEntry()
{
    // The purchase price of 7 fills the cost, matching the unitCost of the repeat sent below.
    const Product product = makeProduct(m_ownerEmail, QStringLiteral("Óleo"), 7.0);
    SignedInSession clerk(m_dir.path(), QStringLiteral("clerk"), m_clerkEmail, password);
    Navigator navigator;
    StockEntryFormPage *form = openForm(navigator, clerk.provider(), product.id);
    QVERIFY(form);
    form->quantityField()->setText(QStringLiteral("4"));
    // The form carries a request id before any save, and that id is sent along with the entry.
    const QString requestId = form->requestId();
    QVERIFY(!requestId.isEmpty());
    QSignalSpy finished(form, &QObject::destroyed);
    form->saveButton()->click();
    QVERIFY(finished.wait(15000));
    const QList<StockEntry> first = entriesOf(product.name);
    QCOMPARE(first.size(), 1);

    // The same press again, as after an answer lost on the way back.
    StockEntryInput repeat;
    repeat.productId = product.id;
    repeat.quantity = 4;
    repeat.unitCost = 7;
    repeat.requestId = requestId;
    const StockEntry again = runTask(StockRepository().createEntry(repeat));
    // The backend answers the repeat with the entry it already stored rather than a new one.
    QCOMPARE(again.id, first.first().id);
    QCOMPARE(entriesOf(product.name).size(), 1);
    // The opening stock of 5 plus 4 gives 9, so the quantity was counted only once.
    QCOMPARE(runTask(ProductsRepository().getById(product.id)).currentStock, 9.0);
}

void StockEntryPagesTest::termsPreviewIsWhatIsStored()
{
    // Price 100 with payables on, so a quantity of 1 makes a total of 100.
    const Product product = makeProduct(m_ownerEmail, QStringLiteral("Açúcar"), 100.0, true);
    SignedInSession owner(m_dir.path(), QStringLiteral("owner"), m_ownerEmail, password);
    Navigator navigator;
    StockEntryFormPage *form = openForm(navigator, owner.provider(), product.id);
    QVERIFY(form);
    form->quantityField()->setText(QStringLiteral("1"));
    form->saveButton()->click();
    // May still be null here; the QTRY on the next line keeps assigning until the terms page is on
    // top.
    auto *terms = qobject_cast<StockEntryTermsPage *>(navigator.currentPage());
    QTRY_VERIFY((terms = qobject_cast<StockEntryTermsPage *>(navigator.currentPage())));
    // The form's save button stays busy while its terms page is open.
    QVERIFY(form->saveButton()->isBusy());

    const QDate first = QDate::currentDate().addDays(2);
    terms->setFrequency(PaymentFrequency::Monthly);
    // Switching to monthly selects option index 1 by default.
    QCOMPARE(terms->optionIndex(), 1);
    // Index 2 gives three monthly installments, as the expected lines below show.
    terms->setOptionIndex(2);
    terms->setFirstDueDate(first);
    const auto day = [&](int offset) {
        return first.addDays(offset).toString("dd/MM");
    };
    // 100 split in three gives 33.33 twice, and the last installment takes the remaining cent as
    // 33.34; due dates fall 30 days apart from the first.
    QCOMPARE(terms->installmentTitles(), (QStringList{day(0) + QStringLiteral(" — R$ 33,33"),
                                                      day(30) + QStringLiteral(" — R$ 33,33"),
                                                      day(60) + QStringLiteral(" — R$ 33,34")}));

    QSignalSpy formClosed(form, &QObject::destroyed);
    // Saving the terms stores the entry together with its payables and closes both pages.
    terms->saveButton()->click();
    QVERIFY(formClosed.wait(15000));
    // A depth of 1 leaves only the first page, so the terms page and the form were both popped.
    QCOMPARE(navigator.depth(), 1);
    const QList<StockEntry> entries = entriesOf(product.name);
    QCOMPARE(entries.size(), 1);
    const auto iso = [&](int offset) {
        return first.addDays(offset).toString(Qt::ISODate);
    };
    // The stored payables carry the same dates and amounts that the page previewed.
    QCOMPARE(payablesOf(entries.first().id),
             (QStringList{iso(0) + " 33.33", iso(30) + " 33.33", iso(60) + " 33.34"}));
}

void StockEntryPagesTest::installmentLinesFollowTheTerms_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("cost");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QString>("quantityText");

    const int weekly = static_cast<int>(PaymentFrequency::Weekly);
    // 3 × 20 = 60 in weekly's default two installments of 30.00, seven days apart.
    QTest::newRow("weekly default: two halves")
        << 3.0 << 20.0 << weekly << -1 << QStringList{"R$ 30,00", "R$ 30,00"} << QList<int>{0, 7}
        << QStringLiteral("3");
    // 2.5 × 40 = 100 in six installments: five of 16.67 make 83.35, and the last takes the
    // remaining 16.65. The quantity shows in the pt-BR style with three decimals.
    QTest::newRow("six weekly: the last absorbs the rounding")
        << 2.5 << 40.0 << weekly << 5
        << QStringList{"R$ 16,67", "R$ 16,67", "R$ 16,67", "R$ 16,67", "R$ 16,67", "R$ 16,65"}
        << QList<int>{0, 7, 14, 21, 28, 35} << QStringLiteral("2,500");
    // All at once puts the whole 50.00 on the first due date.
    QTest::newRow("at once: one on the first due date")
        << 1.0 << 50.0 << static_cast<int>(PaymentFrequency::AtOnce) << -1
        << QStringList{"R$ 50,00"} << QList<int>{0} << QStringLiteral("1");
}

void StockEntryPagesTest::installmentLinesFollowTheTerms()
{
    QFETCH(double, quantity);
    QFETCH(double, cost);
    QFETCH(int, frequency);
    QFETCH(int, option);
    QFETCH(QStringList, amounts);
    QFETCH(QList<int>, offsets);
    QFETCH(QString, quantityText);
    StockEntryInput entry;
    entry.quantity = quantity;
    entry.unitCost = cost;
    StockEntryTermsPage page(entry, QStringLiteral("Farinha"));
    // A fixed first due date keeps the expected titles the same on every run.
    const QDate first(2026, 3, 10);
    page.setFirstDueDate(first);
    // Setting monthly first means the next call always switches away from a different frequency,
    // for every row.
    page.setFrequency(PaymentFrequency::Monthly);
    page.setFrequency(static_cast<PaymentFrequency>(frequency));
    // An option of -1 keeps the chosen frequency's default option.
    if (option >= 0)
        page.setOptionIndex(option);
    QStringList titles;
    QStringList subtitles;
    for (int i = 0; i < offsets.size(); ++i) {
        const QString day = first.addDays(offsets.at(i)).toString(QStringLiteral("dd/MM"));
        titles << day + QStringLiteral(" — ") + amounts.at(i);
        // Each subtitle reads as the quantity text, the product name and the due day.
        subtitles << QStringLiteral("%1 Farinha %2").arg(quantityText, day);
    }
    QCOMPARE(page.installmentTitles(), titles);
    QCOMPARE(page.installmentSubtitles(), subtitles);
}

void StockEntryPagesTest::customDatesRefuseEmptyAndRepeats()
{
    StockEntryInput entry;
    entry.quantity = 1;
    entry.unitCost = 100;
    StockEntryTermsPage page(entry, QStringLiteral("Farinha"));
    // Custom with no dates yet, so saving is refused on the page itself.
    page.setFrequency(PaymentFrequency::Custom);
    page.saveButton()->click();
    QCOMPARE(page.errorLine()->message(),
             QStringLiteral("Adicione ao menos uma data no modo Personalizado."));
    // After the refusal the button is usable again, not left busy.
    QVERIFY(!page.saveButton()->isBusy());

    const QDate tenth(2026, 5, 10);
    const QDate first(2026, 5, 1);
    page.addCustomDate(tenth);
    page.addCustomDate(first);
    page.addCustomDate(tenth);
    // The repeated date is ignored and the dates are kept in ascending order.
    QCOMPARE(page.customDates(), (QList<QDate>{first, tenth}));
    QCOMPARE(page.installmentTitles(),
             (QStringList{QStringLiteral("01/05 — R$ 50,00"), QStringLiteral("10/05 — R$ 50,00")}));
    page.removeCustomDate(first);
    // Removing a date splits the amount again, leaving all 100.00 on the date that remains.
    QCOMPARE(page.installmentTitles(), QStringList{QStringLiteral("10/05 — R$ 100,00")});
}

void StockEntryPagesTest::detailOpensTheFormWithItsProduct()
{
    const Product product = makeProduct(m_ownerEmail, QStringLiteral("Vinagre"), 3.0);
    // The clerk holds register_entries, which the detail page's entry button needs here.
    SignedInSession clerk(m_dir.path(), QStringLiteral("clerk"), m_clerkEmail, password);
    Navigator navigator;
    navigator.resize(560, 900);
    navigator.setFirstPage(new QWidget);
    navigator.show();
    auto *detail = new ProductDetailPage(clerk.provider(), product.id);
    QSignalSpy loaded(detail, &ProductDetailPage::loaded);
    navigator.push(detail);
    QVERIFY(loaded.wait(15000));
    MaterialButton *entry = testsupport::buttonNamed(detail, QStringLiteral("Entrada"));
    QVERIFY(entry);
    entry->click();
    // The click pushes the form at once; only its loading finishes later.
    auto *form = qobject_cast<StockEntryFormPage *>(navigator.currentPage());
    QVERIFY(form);
    QTRY_VERIFY(!form->isLoading());
    QVERIFY(form->product());
    QCOMPARE(form->product()->id, product.id);
    // The cost comes from the product's purchase price of 3.
    QCOMPARE(form->costField()->value(), std::optional<double>(3.0));
    // Pops the form, so the render shows the detail page with its entry button.
    navigator.pop();
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("product_detail_entry_button")));
}

void StockEntryPagesTest::renderPictures()
{
    // The stored choice and the product's flag are both on, so saving the filled form goes to the
    // terms page.
    StockEntryPreferences::setCreatePayable(true);
    const Product product = makeProduct(m_ownerEmail, QStringLiteral("Arroz Tipo 1 Pacote 5 kg"),
                                        24.9, true, QStringLiteral("Grão longo"));
    SignedInSession owner(m_dir.path(), QStringLiteral("owner"), m_ownerEmail, password);
    {
        Navigator navigator;
        StockEntryFormPage *form = openForm(navigator, owner.provider());
        QVERIFY(form);
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_form_empty")));
        // Saving with no product chosen is refused; the render captures the refusal.
        form->saveButton()->click();
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_form_no_product")));
    }
    SupplierFields supplier;
    supplier.name = QStringLiteral("Distribuidora Central");
    // A supplier is created, so the supplier dropdown offers one beyond its "Sem fornecedor" item
    // at index 0.
    runTask(SuppliersRepository().create(supplier));
    Navigator navigator;
    StockEntryFormPage *form = openForm(navigator, owner.provider());
    QVERIFY(form);
    QVERIFY(form->supplierField()->isVisible());
    QCOMPARE(form->supplierField()->itemText(0), QStringLiteral("Sem fornecedor"));
    form->chooseProduct(product);
    form->quantityField()->setText(QStringLiteral("12"));
    // Index 1 is the first entry after the no-supplier item.
    form->supplierField()->setCurrentIndex(1);
    // A fixed instant keeps the rendered subtitle the same on every run.
    form->setEffectiveAt(QDateTime(QDate(2026, 3, 2), QTime(8, 30)));
    form->noteField()->setText(QStringLiteral("Nota 1234"));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_form_filled")));

    // 12 units at the 24.90 purchase price open the terms page, where the renders below switch
    // through each frequency.
    form->saveButton()->click();
    StockEntryTermsPage *terms = nullptr;
    QTRY_VERIFY((terms = qobject_cast<StockEntryTermsPage *>(navigator.currentPage())));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_terms_weekly")));
    terms->setFrequency(PaymentFrequency::Monthly);
    terms->setOptionIndex(2);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_terms_monthly")));
    terms->setFrequency(PaymentFrequency::AtOnce);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_terms_at_once")));
    terms->setFrequency(PaymentFrequency::Custom);
    // Custom with no dates is saved, so the render shows the refusal message.
    terms->saveButton()->click();
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_terms_custom_empty")));
    // Dates are added out of order; the page lists them sorted.
    terms->addCustomDate(QDate::currentDate().addDays(10));
    terms->addCustomDate(QDate::currentDate().addDays(1));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entry_terms_custom")));
}

VENDIMO_UI_TEST_MAIN(StockEntryPagesTest)

#include "stock_entry_pages_test.moc"
