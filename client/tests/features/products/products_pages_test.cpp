/*
 * Drives the products list, form and detail pages against a live test backend, with one pure check
 * of promotion labels. initTestCase creates an owner account and a clerk who joins the owner's
 * organization with only view, create and edit product permissions. signInAs rebuilds the auth,
 * session repository and session provider for whichever user a test needs. Tests that switch to
 * the clerk switch back to the owner as their last step. Each page is pushed into a fresh
 * Navigator by openInWindow, products are created straight through ProductsRepository, and saved
 * results are read back from the backend to check what the pages sent.
 */
#include "features/products/data/products_repository.h"
#include "features/products/product_detail_page.h"
#include "features/products/product_form_page.h"
#include "features/products/product_rows.h"
#include "features/products/products_page.h"
#include "features/promotions/data/promotion_form_data.h"
#include "features/promotions/data/promotions_repository.h"
#include "shared/data/photo_storage.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/models/promotion.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/services/photo_picker.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

namespace {

// Shared by every account created here; signInAs always signs in with it.
const QString password = QStringLiteral("senha-certa-1");
// Unit given to every product built by named(); belowMinimumListsOnlyProductsUnderTheirMinimum
// swaps in a different unit id for one product.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Builds the smallest input the tests need: the name, the shared unit and a sale price that
// defaults to 10. Every other field keeps its default, so callers set barcode, stock minimum or
// purchase price themselves.
ProductInput named(const QString &name, double price = 10)
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = price;
    return input;
}

// A picture the user "chooses": a small coloured square, counted.
class SquarePicker : public PhotoPicker
{
public:
    // Count of pick calls so far; fourthPictureIsRefused checks it stays at 3 to show the fourth
    // add never reached the picker.
    int picks = 0;

    // Ignores the widget and the source. Each call returns a 240 by 240 PNG filled with the next
    // of four colours, so consecutive pictures differ.
    QCoro::Task<std::optional<PickedPhoto>> pick(QWidget *, PhotoSource) override
    {
        static const QList<QColor> colours = {QColor(0xE5, 0x73, 0x73), QColor(0x81, 0xC7, 0x84),
                                              QColor(0x64, 0xB5, 0xF6), QColor(0xFF, 0xB7, 0x4D)};
        QImage image(240, 240, QImage::Format_RGB32);
        // picks modulo the list size cycles the colours: picks 0 to 3 take each colour once, and
        // pick 4 repeats the first.
        image.fill(colours.at(picks % colours.size()));
        ++picks;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encodes into the in-memory byte array through the QBuffer, so no file is written.
        image.save(&buffer, "PNG");
        co_return PickedPhoto{bytes, QStringLiteral("png")};
    }
};

// Waits for a page's load to end; true when it did within the limit.
template <typename PageType> bool waitLoaded(PageType *page, int timeoutMs = 15000)
{
    // The spy is attached before isLoading is read, so a loaded signal emitted between the check
    // and the wait is still recorded.
    QSignalSpy spy(page, &PageType::loaded);
    // Returns at once when the page is already idle, otherwise waits for loaded. If the wait times
    // out, a last isLoading check still reports success when loading stopped by then.
    return !page->isLoading() || spy.wait(timeoutMs) || !page->isLoading();
}

// Product names in the order products() holds them, which the comparisons below rely on.
QStringList listedNames(ProductsPage *page)
{
    QStringList names;
    for (const Product &product : page->products())
        names << product.name;
    return names;
}

} // namespace

// The products pages driven as a person would, against the real backend: what they send is
// what the backend keeps, and what they show follows the user's permissions.
class ProductsPagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests: creates both accounts and leaves the owner signed in.
    void initTestCase();
    void promotionLabelsFollowListOrder();
    void accentedSearchFindsPlainLetters();
    void scannerBurstOpensProductWhileTypingSearches();
    void unknownScannedCodeOffersToRegister();
    void belowMinimumListsOnlyProductsUnderTheirMinimum();
    void salePriceLockedWithoutPermission_data();
    void salePriceLockedWithoutPermission();
    void formRefusesInvalidFields_data();
    void formRefusesInvalidFields();
    void duplicateBarcodeStaysInForm();
    void fourthPictureIsRefused();
    void inlineCreationsAreChosen();
    void costsHiddenWithoutViewCosts_data();
    void costsHiddenWithoutViewCosts();
    void priceChangeAppearsNewestFirst();
    void renderPictures();

private:
    // Signs the program's client in as `email` and loads that user's session.
    void signInAs(const QString &email);
    // Returns the new product's id. The product is created as whoever is signed in, with the given
    // opening stock.
    QString createProduct(const ProductInput &input, double stock = 0);
    // Replacing m_window destroys the previous window and every page pushed into it.
    Navigator *openInWindow(QWidget *page, int width = 1000, int height = 720);

    // Temporary directory for session files; each account and each sign-in stores its state under
    // this path.
    QTemporaryDir m_sessions;
    QString m_ownerEmail;
    QString m_clerkEmail;
    QString m_organizationId;
    std::unique_ptr<SupabaseAuthRepository> m_auth;
    std::unique_ptr<SupabaseSessionRepository> m_sessionRepository;
    std::unique_ptr<SessionProvider> m_session;
    std::unique_ptr<Navigator> m_window;
    // Incremented on every sign-in so each backend opening gets a distinct name, page-1, page-2
    // and so on.
    int m_signIns = 0;
};

// Fills the topmost dialog's fields in order and presses its button `button`.
static void answerDialog(QWidget *window, const QStringList &texts, const QString &button)
{
    // QVERIFY and QCOMPARE here return only from this helper. The calling test is marked failed
    // but keeps running.
    ModalOverlay *dialog = ModalOverlay::topmost(window);
    QVERIFY(dialog);
    const QList<TextField *> fields = dialog->findChildren<TextField *>();
    // Fields are filled in findChildren order, and their count must equal the number of texts. An
    // empty list therefore fits only a dialog with no text fields.
    QCOMPARE(fields.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        fields.at(i)->setText(texts.at(i));
    // Clicks every button whose text matches rather than stopping at the first.
    for (MaterialButton *candidate : dialog->findChildren<MaterialButton *>()) {
        if (candidate->text() == button)
            candidate->click();
    }
}

void ProductsPagesTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
    // The owner's organization id is then read from its session, so the clerk can join it.
    m_ownerEmail = testsupport::createAccount(m_sessions.path(), "dona", password);
    signInAs(m_ownerEmail);
    QVERIFY(m_session->context());
    m_organizationId = m_session->context()->organizationId();
    // The clerk's permission list lacks anything for prices or costs. The sale price lock and
    // hidden costs tests depend on that absence.
    testsupport::AccountOptions clerk;
    clerk.joinOrganizationId = m_organizationId;
    clerk.permissions = {QStringLiteral("view_products"), QStringLiteral("create_products"),
                         QStringLiteral("edit_products")};
    m_clerkEmail = testsupport::createAccount(m_sessions.path(), "caixa", password, clerk);
    // Leaves the owner signed in, the state every test starts from.
    signInAs(m_ownerEmail);
}

void ProductsPagesTest::signInAs(const QString &email)
{
    // The window goes first because its pages hold the session by reference. The session provider
    // goes next because it refers to the auth and session repository that are replaced below.
    m_window.reset();
    m_session.reset();
    // Opens the backend client afresh under a new name for this sign-in.
    testsupport::openBackend(m_sessions.path(), QStringLiteral("page-%1").arg(++m_signIns));
    m_auth = std::make_unique<SupabaseAuthRepository>();
    runTask(m_auth->signInWithPassword(email, password));
    m_sessionRepository = std::make_unique<SupabaseSessionRepository>();
    m_session = std::make_unique<SessionProvider>(*m_sessionRepository, *m_auth);
    runTask(m_session->load());
    // A failed sign-in stops the caller here; it does not continue with a stale session.
    QCOMPARE(m_session->status(), SessionStatus::Authenticated);
}

QString ProductsPagesTest::createProduct(const ProductInput &input, double stock)
{
    // Bypasses the pages, so tests can prepare data without driving the form.
    return runTask(ProductsRepository().create(input, stock));
}

Navigator *ProductsPagesTest::openInWindow(QWidget *page, int width, int height)
{
    // Pushed over an empty first page, as the shell opens pages, so a page can close itself.
    m_window = std::make_unique<Navigator>();
    m_window->resize(width, height);
    m_window->setFirstPage(new QWidget);
    m_window->show();
    m_window->push(page);
    return m_window.get();
}

// Pure function check with no backend or window. promotionLabels is given an explicit now.
void ProductsPagesTest::promotionLabelsFollowListOrder()
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto promotion = [&](const QString &type, double value, QStringList names,
                               bool allProducts = false, bool active = true) {
        Promotion p;
        p.discountType = type;
        p.discountValue = value;
        p.productNames = std::move(names);
        p.appliesToAllProducts = allProducts;
        p.isActive = active;
        p.startsAt = now.addDays(-1);
        p.endsAt = now.addDays(1);
        return p;
    };
    // A 50% promotion on Arroz that ended one second ago; it must not win over the later 10% one.
    Promotion expired = promotion("percent", 50, {"Arroz"});
    expired.endsAt = now.addSecs(-1);
    // Order matters. Arroz takes -10% from the first running promotion naming it, not the 12.5%
    // that follows. Feijão is named only by the 12.5% one. For Sal, the inactive 30% is skipped,
    // the first all-products promotion gives -R$ 5,00, and the R$ 7 one is never used.
    const PromotionLabels labels
        = promotionLabels({expired, promotion("percent", 10, {"Arroz"}),
                           promotion("percent", 12.5, {"Arroz", "Feijão"}),
                           promotion("percent", 30, {"Sal"}, false, false),
                           promotion("value", 5, {}, true), promotion("value", 7, {}, true)},
                          now);
    QCOMPARE(labels.labelFor("Arroz"), std::optional<QString>("-10%"));
    // The label writes the fraction with a comma: 12.5 becomes -12,5%.
    QCOMPARE(labels.labelFor("Feijão"), std::optional<QString>("-12,5%"));
    // Neither the inactive promotion nor the second one for every product labels anything.
    QCOMPARE(labels.labelFor("Sal"), std::optional<QString>("-R$ 5,00"));
    // With no promotions there is no label at all, not an empty string.
    QCOMPARE(promotionLabels({}, now).labelFor("Sal"), std::nullopt);
}

// The search ignores accents: the plain term acucar finds the accented name.
void ProductsPagesTest::accentedSearchFindsPlainLetters()
{
    // The owner's organization keeps products from every test, so this holds only while no other
    // product created there matches acucar.
    createProduct(named(QStringLiteral("Pão de Açúcar Integral")));
    // Shares accented letters with the target but does not contain the term, so it must stay out
    // of the result.
    createProduct(named(QStringLiteral("Paçoca Rolha")));
    auto *page = new ProductsPage(*m_session);
    openInWindow(page);
    QVERIFY(waitLoaded(page));
    QLineEdit *search = page->searchField()->lineEdit();
    // The page focuses its search field on its own once shown.
    QTRY_VERIFY(search->hasFocus());
    search->setText(QStringLiteral("acucar"));
    // Attached after the text is set and before Return, so only the search that Return starts is
    // awaited.
    QSignalSpy loads(page, &ProductsPage::loaded);
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(loads.wait(15000));
    QCOMPARE(listedNames(page), QStringList{QStringLiteral("Pão de Açúcar Integral")});
    // The list widget's model holds the same single row as products().
    QCOMPARE(page->list()->model()->rowCount(), 1);
}

void ProductsPagesTest::scannerBurstOpensProductWhileTypingSearches()
{
    const QString code = QStringLiteral("7894900011517");
    ProductInput input = named(QStringLiteral("Refrigerante Lata"), 5.5);
    input.barcode = code;
    createProduct(input);
    auto *page = new ProductsPage(*m_session);
    Navigator *navigator = openInWindow(page);
    QVERIFY(waitLoaded(page));
    QLineEdit *search = page->searchField()->lineEdit();
    QTRY_VERIFY(search->hasFocus());

    // A scanner: thirteen keys ten milliseconds apart, then Enter.
    QTest::keyClicks(search, code, Qt::NoModifier, 10);
    QTest::keyClick(search, Qt::Key_Return);
    // An exact barcode match from a burst pushes the detail page instead of filtering the list.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ProductDetailPage *>(navigator->currentPage()), 15000);
    auto *detail = qobject_cast<ProductDetailPage *>(navigator->currentPage());
    QVERIFY(waitLoaded(detail));
    QCOMPARE(detail->product()->name, QStringLiteral("Refrigerante Lata"));
    // Popping the detail returns to the same list page instance.
    navigator->pop();
    QTRY_COMPARE(navigator->currentPage(), page);
    // Closing the detail clears the search and reads the list again.
    QTRY_VERIFY(page->searchField()->text().isEmpty());
    QVERIFY(waitLoaded(page));

    // A person typing the same digits: a search by text, and the page stays.
    search->setFocus();
    // The same digits 200 ms apart: only the key timing differs from the burst above.
    QTest::keyClicks(search, code, Qt::NoModifier, 200);
    QSignalSpy loads(page, &ProductsPage::loaded);
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(loads.wait(15000));
    // Typed input only searches; no detail page is pushed.
    QCOMPARE(navigator->currentPage(), page);
    QCOMPARE(listedNames(page), QStringList{QStringLiteral("Refrigerante Lata")});
    // No registration offer either, unlike an unknown scanned code.
    QCOMPARE(ModalOverlay::topmost(navigator), nullptr);
}

// The scanned code belongs to no product created here, so the page offers to register it.
void ProductsPagesTest::unknownScannedCodeOffersToRegister()
{
    auto *page = new ProductsPage(*m_session);
    Navigator *navigator = openInWindow(page);
    QVERIFY(waitLoaded(page));
    QLineEdit *search = page->searchField()->lineEdit();
    QTRY_VERIFY(search->hasFocus());
    const QString code = QStringLiteral("7890000000017");
    QTest::keyClicks(search, code, Qt::NoModifier, 10);
    QTest::keyClick(search, Qt::Key_Return);
    // The offer arrives as a modal overlay once the lookup finds nothing.
    QTRY_VERIFY_WITH_TIMEOUT(ModalOverlay::topmost(navigator), 15000);
    // The offer has no text fields, hence the empty list; Cadastrar opens the new product form.
    answerDialog(navigator, {}, QStringLiteral("Cadastrar"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ProductFormPage *>(navigator->currentPage()), 15000);
    auto *form = qobject_cast<ProductFormPage *>(navigator->currentPage());
    // The form arrives with the scanned code already in its barcode field.
    QCOMPARE(form->barcodeField()->text(), code);
    QCOMPARE(form->appBar()->title(), QStringLiteral("Novo produto"));
    // Leaving the form, saved or not, clears the search.
    navigator->pop();
    QTRY_VERIFY(page->searchField()->text().isEmpty());
}

void ProductsPagesTest::belowMinimumListsOnlyProductsUnderTheirMinimum()
{
    ProductInput atMinimum = named(QStringLiteral("Vela Branca"));
    atMinimum.minStock = 2;
    // Stock equal to the minimum is not below it, so this product must be left out.
    createProduct(atMinimum, 2);
    ProductInput under = named(QStringLiteral("Vela Aromática"));
    // A unit sold by weight, which takes a fractional stock.
    under.unitId = QStringLiteral("00000000-0000-4000-8000-000000000002");
    under.minStock = 2;
    // 1.5 is under the minimum of 2 and needs a unit that accepts fractions.
    createProduct(under, 1.5);
    // The second argument opens the list in below-minimum mode.
    auto *page = new ProductsPage(*m_session, true);
    openInWindow(page);
    QVERIFY(waitLoaded(page));
    const QStringList names = listedNames(page);
    QVERIFY(names.contains(QStringLiteral("Vela Aromática")));
    QVERIFY(!names.contains(QStringLiteral("Vela Branca")));
    // Every listed product must be strictly under its own minimum, including those left by other
    // tests.
    for (const Product &product : page->products())
        QVERIFY2(product.currentStock < product.minStock, qPrintable(product.name));
}

// Only a clerk editing an existing product is locked. A clerk creating a product, or the owner
// editing one, may set the price.
void ProductsPagesTest::salePriceLockedWithoutPermission_data()
{
    QTest::addColumn<bool>("clerk");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("clerk-editing") << true << true << false;
    QTest::newRow("clerk-creating") << true << false << true;
    QTest::newRow("owner-editing") << false << true << true;
}

void ProductsPagesTest::salePriceLockedWithoutPermission()
{
    QFETCH(bool, clerk);
    QFETCH(bool, editing);
    QFETCH(bool, enabled);
    // Created as the owner before any switch, so the clerk edits a product that already exists.
    const QString id = createProduct(named(QStringLiteral("Vassoura"), 19.9));
    if (clerk)
        signInAs(m_clerkEmail);
    // An empty id opens the form for a new product.
    auto *form = new ProductFormPage(*m_session, editing ? id : QString());
    openInWindow(form);
    QVERIFY(waitLoaded(form));
    // The form must load without an error line in every row.
    QCOMPARE(form->errorLine()->message(), QString());
    QCOMPARE(form->salePriceField()->isEnabled(), enabled);
    // The helper text explains the lock and is empty whenever the field is enabled.
    QCOMPARE(form->salePriceField()->field()->helperText(),
             enabled ? QString() : QStringLiteral("Sem permissão para alterar o preço"));
    if (clerk && editing) {
        // The locked price still goes with the save, unchanged.
        form->nameField()->setText(QStringLiteral("Vassoura Pelo"));
        // A successful save closes the form, which destroys it; watching destroyed detects the
        // save.
        QSignalSpy destroyed(form, &QObject::destroyed);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(destroyed.wait(15000));
        const Product saved = runTask(ProductsRepository().getById(id));
        QCOMPARE(saved.name, QStringLiteral("Vassoura Pelo"));
        // The price stays 19.9, so the locked value was sent as it was and not zeroed.
        QCOMPARE(saved.salePrice, 19.9);
    }
    // Restores the owner so later tests start signed in as the owner.
    if (clerk)
        signInAs(m_ownerEmail);
}

// Each row makes one field invalid; the error columns give each field's expected text, and empty
// means no error.
void ProductsPagesTest::formRefusesInvalidFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("minStock");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("barcodeError");
    QTest::addColumn<QString>("minStockError");
    const QString invalid = QStringLiteral("Valor inválido");
    // A name of spaces only counts as blank, so the name is trimmed before the check.
    QTest::newRow("blank-name") << "   "
                                << ""
                                << "0"
                                << "Informe o nome"
                                << ""
                                << "";
    // 201 characters is one over what the form accepts.
    QTest::newRow("name-201") << QString(201, QLatin1Char('a')) << ""
                              << "0"
                              << "Nome muito longo"
                              << ""
                              << "";
    // Three characters is one under the four-character minimum for a barcode.
    QTest::newRow("barcode-3") << "Sabão"
                               << "123"
                               << "0"
                               << ""
                               << "De 4 a 64 caracteres"
                               << "";
    // Sixty-five characters is one over the 64-character maximum.
    QTest::newRow("barcode-65") << "Sabão" << QString(65, QLatin1Char('7')) << "0"
                                << ""
                                << "De 4 a 64 caracteres"
                                << "";
    // Words are not read as numbers.
    QTest::newRow("min-stock-letters") << "Sabão"
                                       << ""
                                       << "dois"
                                       << ""
                                       << "" << invalid;
    // A negative minimum stock is refused with the same message as text.
    QTest::newRow("min-stock-negative") << "Sabão"
                                        << ""
                                        << "-1"
                                        << ""
                                        << "" << invalid;
}

void ProductsPagesTest::formRefusesInvalidFields()
{
    QFETCH(QString, name);
    QFETCH(QString, barcode);
    QFETCH(QString, minStock);
    QFETCH(QString, nameError);
    QFETCH(QString, barcodeError);
    QFETCH(QString, minStockError);
    auto *form = new ProductFormPage(*m_session);
    Navigator *navigator = openInWindow(form);
    QVERIFY(waitLoaded(form));
    form->nameField()->setText(name);
    form->barcodeField()->setText(barcode);
    form->minStockField()->setText(minStock);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Processes events briefly so the field errors are in place before they are read.
    QTest::qWait(100);
    QCOMPARE(form->nameField()->errorText(), nameError);
    QCOMPARE(form->barcodeField()->errorText(), barcodeError);
    QCOMPARE(form->minStockField()->errorText(), minStockError);
    // Nothing was sent: the form is still there.
    QCOMPARE(navigator->currentPage(), form);
}

void ProductsPagesTest::duplicateBarcodeStaysInForm()
{
    ProductInput first = named(QStringLiteral("Detergente Neutro"));
    first.barcode = QStringLiteral("7891024134702");
    createProduct(first);
    // The third argument fills the barcode field, here with a code already taken.
    auto *form = new ProductFormPage(*m_session, QString(), QStringLiteral("7891024134702"));
    Navigator *navigator = openInWindow(form);
    QVERIFY(waitLoaded(form));
    QCOMPARE(form->barcodeField()->text(), QStringLiteral("7891024134702"));
    form->nameField()->setText(QStringLiteral("Detergente Limão"));
    // Two and a half, written with a comma, is a valid minimum.
    form->minStockField()->setText(QStringLiteral("2,5"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The duplicate is reported by the backend, so it shows in the form's error line rather than
    // on the barcode field.
    QTRY_COMPARE_WITH_TIMEOUT(form->errorLine()->message(),
                              QStringLiteral("Já existe um produto com este código de barras."),
                              15000);
    // 2,5 parses as two and a half, so the minimum field has no error.
    QCOMPARE(form->minStockField()->errorText(), QString());
    QCOMPARE(navigator->currentPage(), form);
    // After the refusal the save button is usable again, so the user can correct the form and
    // retry.
    QVERIFY(form->saveButton()->isEnabled());
}

void ProductsPagesTest::fourthPictureIsRefused()
{
    SquarePicker picker;
    auto *form = new ProductFormPage(*m_session);
    // Pictures go through the shared real photo storage; only the picking is replaced.
    form->setPhotoServices(picker, SupabasePhotoStorage::shared());
    openInWindow(form);
    QVERIFY(waitLoaded(form));
    for (int i = 0; i < 3; ++i)
        runTask(form->addPicture());
    QCOMPARE(form->imagePaths().size(), 3);
    const QStringList three = form->imagePaths();
    // The form holds three pictures, so this fourth add is refused.
    runTask(form->addPicture());
    // The fourth is refused before anything is picked.
    QCOMPARE(picker.picks, 3);
    QCOMPARE(form->imagePaths(), three);

    // Removing index 0 shifts the other two forward in the same order.
    form->removePicture(0);
    QCOMPARE(form->imagePaths(), (QStringList{three.at(1), three.at(2)}));
    form->nameField()->setText(QStringLiteral("Caneca Azul"));
    QSignalSpy destroyed(form, &QObject::destroyed);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(destroyed.wait(15000));
    const QList<Product> saved
        = runTask(ProductsRepository().list({{}, QStringLiteral("Caneca Azul"), {}}));
    QCOMPARE(saved.size(), 1);
    const Product product = runTask(ProductsRepository().getById(saved.first().id));
    // The cover is what was the second picture; the catalog switch was left on.
    QCOMPARE(product.imagePaths, (QStringList{three.at(1), three.at(2)}));
    QVERIFY(product.showInCatalog);
}

void ProductsPagesTest::inlineCreationsAreChosen()
{
    auto *form = new ProductFormPage(*m_session);
    Navigator *navigator = openInWindow(form);
    QVERIFY(waitLoaded(form));
    // Presses the first button whose tooltip or text equals the given string. It returns false
    // when none matches, so the QVERIFY around it fails.
    const auto press = [form](const QString &toolTip) {
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            if (button->toolTip() == toolTip || button->text() == toolTip) {
                button->click();
                return true;
            }
        }
        return false;
    };
    // The dialog takes the unit's name and then its abbreviation.
    QVERIFY(press(QStringLiteral("Nova unidade")));
    answerDialog(navigator, {QStringLiteral("Fardo"), QStringLiteral("fd")},
                 QStringLiteral("Criar"));
    // The new unit is selected and shown as name with abbreviation in parentheses.
    QTRY_COMPARE_WITH_TIMEOUT(form->unitField()->currentText(), QStringLiteral("Fardo (fd)"),
                              15000);

    QVERIFY(press(QStringLiteral("Novo setor")));
    answerDialog(navigator, {QStringLiteral("Mercearia")}, QStringLiteral("Criar"));
    QTRY_COMPARE_WITH_TIMEOUT(form->sectorField()->currentText(), QStringLiteral("Mercearia"),
                              15000);

    // Exact matching keeps Novo apart from Nova unidade and Novo setor; this is the supplier's
    // create button.
    QVERIFY(press(QStringLiteral("Novo")));
    answerDialog(navigator, {QStringLiteral("Distribuidora Sol")}, QStringLiteral("Criar"));
    // The new supplier is added to the selection, which had been empty.
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedSupplierIds().size(), 1, 15000);

    form->nameField()->setText(QStringLiteral("Farinha de Milho"));
    QSignalSpy destroyed(form, &QObject::destroyed);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(destroyed.wait(15000));
    const QList<Product> saved
        = runTask(ProductsRepository().list({{}, QStringLiteral("Farinha de Milho"), {}}));
    QCOMPARE(saved.size(), 1);
    const Product product = runTask(ProductsRepository().getById(saved.first().id));
    // Sector and supplier made inline are saved with the product.
    QCOMPARE(product.sectorName, std::optional<QString>(QStringLiteral("Mercearia")));
    QCOMPARE(product.suppliers.size(), 1);
    QCOMPARE(product.suppliers.first().name, QStringLiteral("Distribuidora Sol"));
}

// Each row lists the figure titles the detail page shows, in order; only the owner sees average
// cost and margin.
void ProductsPagesTest::costsHiddenWithoutViewCosts_data()
{
    QTest::addColumn<bool>("clerk");
    QTest::addColumn<QStringList>("figures");
    const QStringList common = {"Estoque atual", "Estoque mínimo", "Preço", "Preço de compra"};
    QTest::newRow("owner") << false << (common + QStringList{"Custo médio", "Margem", "Status"});
    QTest::newRow("without-view-costs") << true << (common + QStringList{"Status"});
}

void ProductsPagesTest::costsHiddenWithoutViewCosts()
{
    QFETCH(bool, clerk);
    QFETCH(QStringList, figures);
    ProductInput input = named(QStringLiteral("Queijo Minas"), 25);
    input.purchasePrice = 20;
    input.minStock = 5;
    // A purchase price and a minimum above the stock of 3 give the cost and status figures
    // something to show.
    const QString id = createProduct(input, 3);
    if (clerk)
        signInAs(m_clerkEmail);
    auto *detail = new ProductDetailPage(*m_session, id);
    openInWindow(detail);
    QVERIFY(waitLoaded(detail));
    QVERIFY(detail->product());
    // The owner's expected list drops Custo médio when the product has no average cost, which is
    // the case the page leaves out.
    if (!clerk && !detail->product()->avgCost)
        figures.removeAll(QStringLiteral("Custo médio"));
    QCOMPARE(detail->figureTitles(), figures);
    // Only the owner gets the price action; the clerk's permissions lack it.
    QCOMPARE(detail->priceAction()->isVisible(), !clerk);
    // Both users can edit, since the clerk has edit_products.
    QCOMPARE(detail->editAction()->isVisible(), true);
    if (clerk)
        signInAs(m_ownerEmail);
}

void ProductsPagesTest::priceChangeAppearsNewestFirst()
{
    const QString id = createProduct(named(QStringLiteral("Café Torrado"), 10));
    auto *detail = new ProductDetailPage(*m_session, id);
    Navigator *navigator = openInWindow(detail);
    QVERIFY(waitLoaded(detail));
    // A new product has no price history yet.
    QCOMPARE(detail->historyLines(), QStringList());

    // changePrice opens a dialog with two text fields, price first and reason second.
    const auto changeTo = [&](const QString &price, const QString &reason) {
        detail->changePrice();
        answerDialog(navigator, {price, reason}, QStringLiteral("Confirmar"));
    };
    changeTo(QStringLiteral("12,5"), QStringLiteral("Reajuste"));
    QTRY_COMPARE_WITH_TIMEOUT(detail->historyLines().size(), 1, 15000);
    // Waits for the reload after the change, so the next dialog acts on the updated product.
    QVERIFY(waitLoaded(detail));
    // The reason may be left empty.
    changeTo(QStringLiteral("15"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(detail->historyLines().size(), 2, 15000);
    QVERIFY(waitLoaded(detail));
    // Newest change first: 10 to 12,50, then 12,50 to 15, written as old → new in reais.
    QCOMPARE(detail->historyLines(), (QStringList{QStringLiteral("R$ 12,50 → R$ 15,00"),
                                                  QStringLiteral("R$ 10,00 → R$ 12,50")}));
    QCOMPARE(detail->product()->salePrice, 15.0);

    // An empty price is refused on the spot.
    changeTo(QString(), QString());
    // The refusal appears as a snack bar, and no request adds a history line.
    QTRY_VERIFY(SnackBarHost::of(navigator)->current());
    QCOMPARE(SnackBarHost::of(navigator)->current()->message(), QStringLiteral("Preço inválido."));
    QCOMPARE(detail->historyLines().size(), 2);
}

void ProductsPagesTest::renderPictures()
{
    // A fresh organization, so the list holds exactly the products made here.
    const QString email = testsupport::createAccount(m_sessions.path(), "vitrine", password);
    signInAs(email);
    static const char *const kinds[] = {"Arroz Tipo 1", "Feijão Carioca", "Açúcar Refinado",
                                        "Óleo de Soja", "Macarrão Espaguete"};
    QStringList onSale;
    // Fifty products named by kind with a two-digit index, from Arroz Tipo 1 01 onwards. Prices go
    // up from 4.5 in steps of 1. Stock cycles 0 to 6 against a minimum of 5, so several sit below
    // their minimum.
    for (int i = 0; i < 50; ++i) {
        ProductInput input = named(QStringLiteral("%1 %2")
                                       .arg(QString::fromUtf8(kinds[i % 5]))
                                       .arg(i + 1, 2, 10, QLatin1Char('0')),
                                   4.5 + i);
        input.minStock = 5;
        // The opening stock is i modulo 7, so it ranges from 0 to 6.
        const QString id = createProduct(input, i % 7);
        // i = 0, 10, 20, 30 and 40 give five products. Each is an Arroz Tipo 1 product because i %
        // 5 is 0.
        if (i % 10 == 0)
            onSale << id;
    }
    // An unlimited 12.5% promotion on those five products only.
    PromotionFormData promotion;
    promotion.name = QStringLiteral("Semana do arroz");
    promotion.discountType = QStringLiteral("percent");
    promotion.discountValue = 12.5;
    promotion.isUnlimited = true;
    promotion.productIds = onSale;
    runTask(PromotionsRepository().createV2(promotion));
    // Made inactive right after creation; the list still counts 50, so inactive products are left
    // out.
    const QString inactive = createProduct(named(QStringLiteral("Arroz Tipo 1 Antigo")), 2);
    runTask(ProductsRepository().setStatus(inactive, QStringLiteral("inactive")));

    // Renders the list at a wide and a narrow width, checking the same rows each time.
    for (const int width : {1000, 420}) {
        auto *page = new ProductsPage(*m_session);
        openInWindow(page, width, 760);
        QVERIFY(waitLoaded(page));
        QCOMPARE(page->products().size(), 50);
        // The badge of the promotion on the products it names, by name.
        QCOMPARE(page->list()->model()->item(0).title, QStringLiteral("Arroz Tipo 1 01"));
        QCOMPARE(page->list()->model()->item(0).chips.value(0).text, QStringLiteral("-12,5%"));
        QVERIFY(page->list()->model()->item(1).chips.isEmpty());
        QVERIFY(
            testsupport::saveRender(m_window.get(), QStringLiteral("products_page_%1").arg(width)));
    }

    auto *form = new ProductFormPage(*m_session);
    openInWindow(form, 760, 900);
    QVERIFY(waitLoaded(form));
    // A three-character barcode triggers the field error that the render captures.
    form->barcodeField()->setText(QStringLiteral("123"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("product_form_error")));

    SquarePicker picker;
    // This form only uploads three pictures and is never saved. Their paths are attached to a
    // product created through the repository.
    auto *pictures = new ProductFormPage(*m_session);
    pictures->setPhotoServices(picker, SupabasePhotoStorage::shared());
    openInWindow(pictures);
    QVERIFY(waitLoaded(pictures));
    for (int i = 0; i < 3; ++i)
        runTask(pictures->addPicture());
    const QStringList paths = pictures->imagePaths();
    QCOMPARE(paths.size(), 3);
    ProductInput cheese = named(QStringLiteral("Queijo Minas Frescal"), 32.9);
    cheese.purchasePrice = 24;
    cheese.minStock = 4;
    cheese.barcode = QStringLiteral("7896051111111");
    cheese.description = QStringLiteral("Peça de 500 g");
    const QString id = createProduct(cheese, 2);
    runTask(ProductsRepository().setImages(id, paths));
    // A price change with a reason, so the detail render shows a history line.
    runTask(ProductsRepository().updatePrice(id, QStringLiteral("Reajuste do fornecedor"), 34.5));
    auto *detail = new ProductDetailPage(*m_session, id);
    openInWindow(detail, 760, 1300);
    QVERIFY(waitLoaded(detail));
    // Processes events for 1.5 s before the render.
    QTest::qWait(1500);
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("product_detail")));
    // Back to the owner and the owner's organization for any later test.
    signInAs(m_ownerEmail);
}

VENDIMO_TEST_MAIN(ProductsPagesTest, QApplication)
#include "products_pages_test.moc"
