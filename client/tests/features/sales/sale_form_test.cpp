/*
 * Drives SaleFormPage through its steps (customer 0, items 1, payment 2, review 3) against the
 * test backend. Repositories create the products, services and promotions, and raw SQL adds
 * customers, counts sales and changes rows mid-test. Each test opens a SignedInSession, pushes a
 * new page on a Navigator through Window and waits for it to load. It then acts through widgets as
 * a person would (picker sheets, drop-down menus, dialogs found as the topmost ModalOverlay) or
 * through shortcuts such as goTo and addProduct. Comparing salesCount before and after shows that
 * a blocked step stores nothing. initTestCase must run first, since it creates the owner account
 * and sets up credit installments.
 */
#include "features/products/data/products_repository.h"
#include "features/promotions/data/promotions_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/pix_payload.h"
#include "features/sales/sale_customer_step.h"
#include "features/sales/sale_form_page.h"
#include "features/sales/sale_items_step.h"
#include "features/sales/sale_payment_step.h"
#include "features/sales/sale_review_step.h"
#include "features/services/data/services_repository.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/pix_qr_view.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/searchable_picker.h"
#include "shared/widgets/status_message.h"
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
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <functional>

using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// The one password used for the account made in initTestCase and for every session.
const QString password = QStringLiteral("senha-certa-1");
// Every product created here gets this unit id.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Returns the new product's id. The barcode is set only when given, so the default leaves it
// unset; the stock goes to create separately.
QString createProduct(const QString &name, double price, double stock, const QString &barcode = {})
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = price;
    if (!barcode.isEmpty())
        input.barcode = barcode;
    return runTask(ProductsRepository().create(input, stock));
}

// Searches the products the page loaded, by exact name. Callers dereference the result, so the
// product must exist before the page is built.
std::optional<Product> loadedProduct(const SaleFormPage *form, const QString &name)
{
    for (const Product &product : form->state().products) {
        if (product.name == name)
            return product;
    }
    return std::nullopt;
}

// Gives −1 when there is no row or a null count, and otherwise parses the text the query returns.
qint64 salesCount(const QString &organizationId)
{
    const auto rows
        = vendimo::test::sql("select count(*) from public.sales where organization_id = $1::uuid",
                             {testsupport::text(organizationId)});
    return rows.empty() || !rows.front().front() ? -1 : std::stoll(*rows.front().front());
}

// A window whose first page stays under the pushed ones, as the shell opens pages.
struct Window
{
    // Placeholder first page set in the constructor, so the form is a pushed page that Esc on step
    // 0 can leave.
    Navigator navigator;
    // Finishes when the pushed form leaves; keyboardGoesOnAndBack reads false from it after
    // leaving without a sale.
    AsyncResult result;

    explicit Window(QWidget *page)
    {
        navigator.resize(560, 900);
        navigator.setFirstPage(new QWidget);
        navigator.show();
        result = navigator.push(page);
    }
};

bool waitLoaded(SaleFormPage *form)
{
    QSignalSpy spy(form, &SaleFormPage::loaded);
    // The spy exists before the first check, so a signal sent after it can't be missed. The last
    // check accepts a load that ended without the signal arriving within the 15 s.
    return !form->isLoading() || spy.wait(15000) || !form->isLoading();
}

void typeInto(TextField *field, const QString &text)
{
    // Cleared first so the typed text replaces what was there; keyClicks sends real key events, so
    // the field's own edit handling runs.
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

// Chooses the row titled `title` in the searchable sheet on view.
bool pickInSheet(QWidget *window, const QString &title)
{
    // Waits up to 5 s for the topmost overlay to hold a picker sheet, filters it with the title,
    // then clicks the first visible row with that exact title.
    SearchablePickerSheet *sheet = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                ModalOverlay *overlay = ModalOverlay::topmost(window);
                sheet = overlay ? overlay->findChild<SearchablePickerSheet *>() : nullptr;
                return sheet != nullptr;
            },
            5000))
        return false;
    sheet->searchField()->setText(title);
    for (const int index : sheet->visibleRows()) {
        if (sheet->row(index)->title() == title) {
            QTest::mouseClick(sheet->row(index), Qt::LeftButton);
            // Success is the overlay closing after the click; no matching row returns false at
            // once.
            return QTest::qWaitFor([window] { return !ModalOverlay::topmost(window); }, 5000);
        }
    }
    return false;
}

// Chooses the entry `text` of a drop-down through its menu, as a click would.
bool chooseInDropdown(DropdownField *field, const QString &text)
{
    // The last entry with the text wins. The menu is opened and its item clicked so the choice
    // goes through the menu's handlers, each open and close waited for up to 5 s.
    int index = -1;
    for (int i = 0; i < field->count(); ++i) {
        if (field->itemText(i) == text)
            index = i;
    }
    if (index < 0)
        return false;
    field->openMenu();
    if (!QTest::qWaitFor([field] { return field->isMenuOpen(); }, 5000))
        return false;
    field->menu()->item(index)->click();
    return QTest::qWaitFor([field] { return !field->isMenuOpen(); }, 5000);
}

QString quantityOf(QWidget *lineRow)
{
    // Reads the label named "quantity"; a row without one gives an empty string.
    const auto *label = lineRow->findChild<QLabel *>(QStringLiteral("quantity"));
    return label ? label->text() : QString();
}

// Types the line's discount in its dialog and confirms it.
bool setLineDiscount(QWidget *window, QWidget *lineRow, const QString &typed)
{
    // The button is found by its hint. A row with none, no dialog within 5 s or no text field in
    // the dialog returns false.
    IconButton *button = testsupport::iconButtonNamed(lineRow, QStringLiteral("Desconto da linha"));
    if (!button)
        return false;
    button->click();
    ModalOverlay *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = ModalOverlay::topmost(window)) != nullptr; }, 5000))
        return false;
    auto *field = dialog->findChild<TextField *>();
    if (!field)
        return false;
    typeInto(field, typed);
    // The row is replaced once the discount is stored, so a QPointer is kept and success is the
    // old row being destroyed.
    const QPointer<QWidget> row(lineRow);
    testsupport::buttonNamed(dialog, QStringLiteral("OK"))->click();
    // The cart is drawn again once the discount is stored.
    return QTest::qWaitFor([row] { return !row; }, 5000);
}

// Whether some label under `root` shows exactly `text`.
bool labelShowing(const QWidget *root, const QString &text)
{
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(),
                       [&text](const QLabel *label) { return label->text() == text; });
}

// The amount shown beside `label` on the review, empty when not shown.
QString reviewAmount(const SaleFormPage *form, const QString &label)
{
    // Total rows are label and amount pairs; the first label that matches gives the amount.
    for (const auto &row : form->reviewStep()->totalRows()) {
        if (row.first == label)
            return row.second;
    }
    return {};
}

} // namespace

// The sale form driven as a person would, against the real backend: what it refuses never
// reaches the backend, and what it stores is what the review showed.
class SaleFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creditSaleWithPromotionStoresWhatTheReviewShowed();
    void eachStepBlocksWithItsMessage();
    void addButtonsFollowTheStock();
    void saveRefusedForStockTakenMeanwhileKeepsTheCart();
    void retryAfterAFailedScheduleSellsOnce();
    void pendingSaleSendsItsDueDateOnly();
    void scannerBurstAddsTheProductByItsCode();
    void keyboardGoesOnAndBack();
    void newCustomerIsListedAndTheChoiceKept();
    void pixReviewShowsAQrOfThePayload();
    void renderPictures();

private:
    QTemporaryDir m_dir;
    QString m_ownerEmail;
    QString m_organizationId;
    QString m_organizationName;
    // Counts sessions opened so each can get its own key.
    int m_sessions = 0;
    // Keys run sale-form-1, sale-form-2 and so on, one per session.
    QString nextKey() { return QStringLiteral("sale-form-%1").arg(++m_sessions); }
};

void SaleFormTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before creating the account, so the account and all data land on the test backend.
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("vendas"), password);
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    m_organizationId = owner.organizationId();
    QVERIFY(!m_organizationId.isEmpty());
    // Kept for the PIX payload, which is built with the organization's name.
    m_organizationName = owner.provider().context()->organizationName();
    // Credit in up to 6 installments, 2,5 % from 2 to 3.
    vendimo::test::sql("update public.payment_methods set max_installments = 6, "
                       "interest_config = $2::jsonb where organization_id = $1 and code = 'credit'",
                       {testsupport::text(m_organizationId),
                        testsupport::text(R"([{"min": 2, "max": 3, "rate": 2.5}])")});
}

void SaleFormTest::creditSaleWithPromotionStoresWhatTheReviewShowed()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    // 12.90 with the 10 % promotion gives 11.61 each.
    const QString coffeeId = createProduct(QStringLiteral("Café Promo Form"), 12.90, 10);
    createProduct(QStringLiteral("Filtro Form"), 7.35, 10);
    PromotionFormData promotion;
    promotion.name = QStringLiteral("Café da semana");
    promotion.discountType = QStringLiteral("percent");
    promotion.discountValue = 10;
    promotion.isUnlimited = true;
    // Starts a day back, so it is already in force when the page loads.
    promotion.startsAt = QDateTime::currentDateTime().addDays(-1);
    promotion.productIds = {coffeeId};
    runTask(PromotionsRepository().createV2(promotion));
    ServiceInput grind;
    grind.name = QStringLiteral("Moagem Form");
    grind.salePrice = 5;
    runTask(ServicesRepository().create(grind));
    // The document is stored with outer blanks.
    vendimo::test::sql("insert into public.customers (organization_id, name, document) "
                       "values ($1, 'Seu Joaquim', ' 123.456.789-09 ')",
                       {testsupport::text(m_organizationId)});

    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    // Created before any click so the completion signal is caught.
    QSignalSpy completed(form, &SaleFormPage::saleCompleted);
    QCOMPARE(form->appBar()->title(), QStringLiteral("Nova venda"));

    // Customer.
    form->customerStep()->customerField()->openPicker();
    // Step 0: the customer is chosen in its picker sheet before going on.
    QVERIFY(pickInSheet(&window.navigator, QStringLiteral("Seu Joaquim")));
    QTRY_VERIFY(!form->customerStep()->chosenRow()->isHidden());
    form->mainButton()->click();
    QCOMPARE(form->step(), 1);
    QCOMPARE(form->appBar()->title(), QStringLiteral("Nova venda — Itens"));

    // Two coffees at the promotion's price, a filter with a discount, a grinding.
    SaleItemsStep *items = form->itemsStep();
    // Each pick adds one line; the count is awaited before the next pick.
    for (const QString &name : {QStringLiteral("Café Promo Form"), QStringLiteral("Filtro Form")}) {
        const qsizetype lines = items->lineRows().size();
        items->productButton()->click();
        QVERIFY(pickInSheet(&window.navigator, name));
        QTRY_COMPARE(items->lineRows().size(), lines + 1);
    }
    QVERIFY(testsupport::iconButtonNamed(items->lineRows().at(0), QStringLiteral("Adicionar")));
    testsupport::iconButtonNamed(items->lineRows().at(0), QStringLiteral("Adicionar"))->click();
    // One click on Adicionar raises the coffee line from 1 to 2.
    QTRY_COMPARE(quantityOf(items->lineRows().at(0)), QStringLiteral("2"));
    // Decimals are typed with a comma; the filter line's discount is 0,35.
    QVERIFY(setLineDiscount(&window.navigator, items->lineRows().at(1), QStringLiteral("0,35")));
    items->serviceButton()->click();
    QVERIFY(pickInSheet(&window.navigator, QStringLiteral("Moagem Form")));
    QTRY_COMPARE(items->lineRows().size(), 3);
    const QLabel *coffeeDetail = nullptr;
    for (const QLabel *label : items->lineRows().at(0)->findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral(" cada")))
            coffeeDetail = label;
    }
    QVERIFY(coffeeDetail);
    // 12,90 less 10 % is 11,61, and the detail marks the promotion.
    QCOMPARE(coffeeDetail->text(), QStringLiteral("R$ 11,61 cada • promo"));
    // 2 × 11,61 + 7,35 − 0,35 + 5,00.
    QCOMPARE(items->subtotalText(), QStringLiteral("R$ 35,22"));
    form->mainButton()->click();
    QCOMPARE(form->step(), 2);

    // Credit in 3, with a sale discount.
    SalePaymentStep *payment = form->paymentStep();
    // 35,22 − 1,22 leaves 34,00, which the review shows as Valor.
    typeInto(payment->discountField(), QStringLiteral("1,22"));
    // The installments field is hidden until the credit method is chosen.
    QVERIFY(payment->installmentsField()->isHidden());
    QVERIFY(chooseInDropdown(payment->methodField(), QStringLiteral("Crédito")));
    QVERIFY(!payment->installmentsField()->isHidden());
    // Six entries, as set by max_installments in initTestCase; the first reads as a single cash
    // payment.
    QCOMPARE(payment->installmentsField()->count(), 6);
    QCOMPARE(payment->installmentsField()->itemText(0), QStringLiteral("1x (à vista)"));
    QVERIFY(chooseInDropdown(payment->installmentsField(), QStringLiteral("3x")));
    // 34,00 × 1,025 = 34,85 in three.
    QCOMPARE(payment->previewLabel()->text(),
             QStringLiteral("3x de R$ 11,62 • juros 2,5% • total R$ 34,85"));
    payment->noteField()->setText(QStringLiteral("  entregar amanhã "));
    form->mainButton()->click();
    QCOMPARE(form->step(), 3);
    QCOMPARE(form->mainButton()->text(), QStringLiteral("Concluir venda"));
    QCOMPARE(reviewAmount(form, QStringLiteral("Desconto da venda")), QStringLiteral("-R$ 1,22"));
    QCOMPARE(reviewAmount(form, QStringLiteral("Valor")), QStringLiteral("R$ 34,00"));
    QCOMPARE(reviewAmount(form, QStringLiteral("Juros (3x)")), QStringLiteral("+R$ 0,85"));
    QCOMPARE(reviewAmount(form, QStringLiteral("Total a cobrar")), QStringLiteral("R$ 34,85"));

    // Taken just before concluding, so the +1 below is this sale only.
    const qint64 before = salesCount(m_organizationId);
    form->mainButton()->click();
    QVERIFY(completed.wait(15000));
    QCOMPARE(salesCount(m_organizationId), before + 1);
    // saleCompleted's first argument is the new sale's id, read back in full.
    const Sale stored = runTask(SalesRepository().getById(completed.first().first().toString()));
    QCOMPARE(stored.customerName, QStringLiteral("Seu Joaquim"));
    QCOMPARE(stored.paymentMethod, QStringLiteral("credit"));
    QCOMPARE(stored.notes, QStringLiteral("entregar amanhã"));
    // Each stored value, formatted as the review formats it, must match the review string: 1,22
    // discount, 34,00 value, 0,85 interest and 34,85 total.
    QCOMPARE(QStringLiteral("-") + formatMoney(stored.discount),
             reviewAmount(form, QStringLiteral("Desconto da venda")));
    QCOMPARE(formatMoney(stored.total), reviewAmount(form, QStringLiteral("Valor")));
    QCOMPARE(QStringLiteral("+") + formatMoney(stored.interestAmount),
             reviewAmount(form, QStringLiteral("Juros (3x)")));
    QCOMPARE(formatMoney(stored.installmentTotal.value_or(0)),
             reviewAmount(form, QStringLiteral("Total a cobrar")));
    QCOMPARE(stored.installmentsCount, 3);
    QCOMPARE(stored.installments.size(), 3);
    // The stored schedule's first installment matches the 11,62 the preview showed.
    QCOMPARE(stored.installments.first().amount, 11.62);
    QCOMPARE(stored.items.size(), 3);
    QCOMPARE(stored.items.at(0).unitPrice, 11.61);
    QCOMPARE(stored.items.at(0).quantity, 2.0);
    // The line discount stays on its line and is not folded into the sale discount.
    QCOMPARE(stored.items.at(1).discount, 0.35);
    QCOMPARE(stored.items.at(2).displayName(), QStringLiteral("Moagem Form"));
}

void SaleFormTest::eachStepBlocksWithItsMessage()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString name = QStringLiteral("Sabonete Bloqueio");
    createProduct(name, 4.00, 5);

    using Setup = std::function<void(SaleFormPage *, QWidget *)>;
    // Adds through addProduct, skipping the picker.
    const auto addSoap = [name](SaleFormPage *form) {
        form->itemsStep()->addProduct(*loadedProduct(form, name));
    };
    // `from` is the step the setup runs on, `stays` the step expected afterwards, `message` the
    // error line expected there.
    struct Case
    {
        const char *label;
        int from;
        Setup setup;
        int stays;
        QString message;
    };
    const QList<Case> cases{
        {"an empty cart", 1, [](SaleFormPage *, QWidget *) {}, 1,
         QStringLiteral("Adicione pelo menos um produto ou serviço.")},
        {"a line discount above the line", 1,
         [addSoap](SaleFormPage *form, QWidget *window) {
             addSoap(form);
             QVERIFY(setLineDiscount(window, form->itemsStep()->lineRows().at(0),
                                     QStringLiteral("4,01")));
         },
         1, QStringLiteral("Desconto inválido para Sabonete Bloqueio.")},
        {"a sale discount above the gross total", 2,
         [](SaleFormPage *form, QWidget *) {
             typeInto(form->paymentStep()->discountField(), QStringLiteral("4,01"));
         },
         2, QStringLiteral("Desconto da venda inválido.")},
        {"a pending sale without its date", 2,
         [](SaleFormPage *form, QWidget *) {
             QVERIFY(chooseInDropdown(form->paymentStep()->methodField(),
                                      QStringLiteral("Pagamento pendente")));
             QVERIFY(!form->paymentStep()->dueDateField()->isHidden());
         },
         2, QStringLiteral("Informe a data limite para pagamento pendente.")},
        {"concluding once the cart was emptied", 3,
         [](SaleFormPage *form, QWidget *) {
             // Back to the items with Esc, and the line removed there.
             QTest::keyClick(form, Qt::Key_Escape);
             QTest::keyClick(form, Qt::Key_Escape);
             QCOMPARE(form->step(), 1);
             testsupport::iconButtonNamed(form->itemsStep()->lineRows().at(0),
                                          QStringLiteral("Remover um"))
                 ->click();
             QTRY_VERIFY(form->itemsStep()->lineRows().isEmpty());
             form->save();
         },
         1, QStringLiteral("Adicione pelo menos um produto ou serviço.")},
    };
    for (const Case &c : cases) {
        auto *form = new SaleFormPage(owner.provider());
        Window window(form);
        QVERIFY2(waitLoaded(form), c.label);
        // Enter goes on while nothing blocks.
        while (form->step() < c.from) {
            if (form->step() == 1 && form->state().draft.cart.isEmpty() && c.from > 1)
                addSoap(form);
            QTest::keyClick(form, Qt::Key_Return);
        }
        QVERIFY2(form->step() == c.from, c.label);
        const qint64 before = salesCount(m_organizationId);
        c.setup(form, &window.navigator);
        // The last case's setup ends on step 1 and calls save() itself, so the button is clicked
        // only when the form is still on the case's step and before the review.
        if (form->step() == c.from && c.from < 3)
            form->mainButton()->click();
        QVERIFY2(form->step() == c.stays, c.label);
        QVERIFY2(form->errorLine()->message() == c.message,
                 qPrintable(form->errorLine()->message()));
        // Nothing may reach the backend when a step blocks.
        QCOMPARE(salesCount(m_organizationId), before);
    }
}

void SaleFormTest::addButtonsFollowTheStock()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    createProduct(QStringLiteral("Vela Estoque Dois"), 3.00, 2);
    // A product with no stock, to check that adding it is refused.
    createProduct(QStringLiteral("Vela Sem Estoque"), 3.00, 0);
    {
        // Alone in its window: snack bars wait for the one on view.
        auto *form = new SaleFormPage(owner.provider());
        Window window(form);
        QVERIFY(waitLoaded(form));
        form->goTo(1);
        // A product with no stock is refused with its message and no line is added.
        form->itemsStep()->addProduct(*loadedProduct(form, QStringLiteral("Vela Sem Estoque")));
        QCOMPARE(testsupport::shownMessage(&window.navigator),
                 QStringLiteral("Vela Sem Estoque sem estoque disponível para venda."));
        QVERIFY(form->itemsStep()->lineRows().isEmpty());
    }
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    form->goTo(1);
    SaleItemsStep *items = form->itemsStep();

    const Product two = *loadedProduct(form, QStringLiteral("Vela Estoque Dois"));
    items->addProduct(two);
    struct Step
    {
        const char *label;
        QString button;
        QString quantity;
        QString addHint;
    };
    // The add button's hint turns into "Estoque máximo (2)" once the line holds the whole stock.
    const QList<Step> steps{
        {"one of two", QString(), QStringLiteral("1"), QStringLiteral("Adicionar")},
        {"the whole stock", QStringLiteral("Adicionar"), QStringLiteral("2"),
         QStringLiteral("Estoque máximo (2)")},
        {"one removed", QStringLiteral("Remover um"), QStringLiteral("1"),
         QStringLiteral("Adicionar")},
        {"back to the whole stock", QStringLiteral("Adicionar"), QStringLiteral("2"),
         QStringLiteral("Estoque máximo (2)")},
    };
    for (const Step &s : steps) {
        if (!s.button.isEmpty())
            testsupport::iconButtonNamed(items->lineRows().at(0), s.button)->click();
        QTRY_VERIFY2(quantityOf(items->lineRows().at(0)) == s.quantity, s.label);
        IconButton *add = testsupport::iconButtonNamed(items->lineRows().at(0), s.addHint);
        QVERIFY2(add, s.label);
        // The add button is enabled only while its hint is Adicionar.
        QVERIFY2(add->isEnabled() == (s.addHint == QStringLiteral("Adicionar")), s.label);
    }
    // Picking it again once the line holds the whole stock is refused the same way.
    items->addProduct(two);
    QCOMPARE(testsupport::shownMessage(&window.navigator),
             QStringLiteral("Estoque insuficiente de Vela Estoque Dois (disponível: 2)."));
    // The refused pick leaves the quantity at 2.
    QCOMPARE(quantityOf(items->lineRows().at(0)), QStringLiteral("2"));
}

void SaleFormTest::saveRefusedForStockTakenMeanwhileKeepsTheCart()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    const QString id = createProduct(QStringLiteral("Arroz Disputado"), 20.00, 3);
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    form->goTo(1);
    const Product rice = *loadedProduct(form, QStringLiteral("Arroz Disputado"));
    // Three adds of the same product make one line of quantity 3, as checked below.
    for (int i = 0; i < 3; ++i)
        form->itemsStep()->addProduct(rice);
    form->goTo(2);
    typeInto(form->paymentStep()->discountField(), QStringLiteral("2,00"));
    form->paymentStep()->noteField()->setText(QStringLiteral("cliente volta às 15h"));
    form->goTo(3);
    QCOMPARE(form->step(), 3);
    // Another till sells two of them meanwhile.
    vendimo::test::sql("update public.products set current_stock = 1 where id = $1::uuid",
                       {testsupport::text(id)});
    // The same cart sent straight through the repository gives the backend's refusal text, which
    // the form must show unchanged.
    SaleInput tooMany;
    tooMany.paymentMethod = QStringLiteral("cash");
    tooMany.items = sale_pricing::itemInputs(form->state().draft.cart);
    const QString refusal = testsupport::failureOf(SalesRepository().create(tooMany));
    QVERIFY(!refusal.isEmpty());

    // Taken after that direct attempt, so it can't affect the comparison.
    const qint64 before = salesCount(m_organizationId);
    QSignalSpy completed(form, &SaleFormPage::saleCompleted);
    form->mainButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->errorLine()->message().isEmpty(), 15000);
    QCOMPARE(form->errorLine()->message(), refusal);
    QCOMPARE(form->step(), 3);
    // After the refusal both buttons are enabled again and the cart, discount and note are kept,
    // so the person can retry.
    QVERIFY(form->mainButton()->isEnabled());
    QVERIFY(form->backButton()->isEnabled());
    QCOMPARE(form->state().draft.cart.size(), 1);
    QCOMPARE(form->state().draft.cart.first().quantity, 3.0);
    QCOMPARE(form->paymentStep()->discountField()->text(), QStringLiteral("2,00"));
    QCOMPARE(form->state().note, QStringLiteral("cliente volta às 15h"));
    QCOMPARE(completed.count(), 0);
    QCOMPARE(salesCount(m_organizationId), before);
}

void SaleFormTest::retryAfterAFailedScheduleSellsOnce()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    createProduct(QStringLiteral("Panela Parcelada"), 90.00, 4);
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    form->goTo(1);
    form->itemsStep()->addProduct(*loadedProduct(form, QStringLiteral("Panela Parcelada")));
    form->goTo(2);
    QVERIFY(chooseInDropdown(form->paymentStep()->methodField(), QStringLiteral("Crédito")));
    QVERIFY(chooseInDropdown(form->paymentStep()->installmentsField(), QStringLiteral("3x")));
    form->goTo(3);
    // The method stops offering 3 installments after the form read it: the sale is stored,
    // its schedule refused.
    vendimo::test::sql("update public.payment_methods set max_installments = 2 "
                       "where organization_id = $1 and code = 'credit'",
                       {testsupport::text(m_organizationId)});
    const qint64 before = salesCount(m_organizationId);
    QSignalSpy completed(form, &SaleFormPage::saleCompleted);
    form->mainButton()->click();
    const bool refused
        = QTest::qWaitFor([form] { return !form->errorLine()->message().isEmpty(); }, 15000);
    // Put back to 6 before any assertion, so a failure here can't leave the other tests with two
    // installments.
    vendimo::test::sql("update public.payment_methods set max_installments = 6 "
                       "where organization_id = $1 and code = 'credit'",
                       {testsupport::text(m_organizationId)});
    QVERIFY(refused);
    // The sale row exists although its schedule was refused, and saleCompleted has not been sent.
    QCOMPARE(salesCount(m_organizationId), before + 1);
    QCOMPARE(completed.count(), 0);

    // Pressed again: the same sale, now with its schedule.
    QTest::keyClick(form, Qt::Key_Return);
    QVERIFY(completed.wait(15000));
    QCOMPARE(salesCount(m_organizationId), before + 1);
    const Sale stored = runTask(SalesRepository().getById(completed.first().first().toString()));
    QCOMPARE(stored.installmentsCount, 3);
    QCOMPARE(stored.installments.size(), 3);
}

void SaleFormTest::pendingSaleSendsItsDueDateOnly()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    createProduct(QStringLiteral("Ração Fiado"), 40.00, 10);
    // Ten days ahead, inside the picker's allowed range.
    const QDate due = QDate::currentDate().addDays(10);
    struct Case
    {
        const char *label;
        // Chosen after the date.
        QString finalMethod;
        QString storedCode;
        QString storedDue;
        QString paymentLine;
    };
    // Choosing cash after the date must drop it: due_date is stored null, read as an empty string
    // by value_or.
    const QList<Case> cases{
        {"pending with its date", QString(), QStringLiteral("pending"), due.toString(Qt::ISODate),
         QStringLiteral("À vista • Vence em ") + formatDate(due)},
        {"the date chosen, then cash", QStringLiteral("Dinheiro"), QStringLiteral("cash"),
         QString(), QStringLiteral("À vista")},
    };
    for (const Case &c : cases) {
        auto *form = new SaleFormPage(owner.provider());
        Window window(form);
        QVERIFY2(waitLoaded(form), c.label);
        QSignalSpy completed(form, &SaleFormPage::saleCompleted);
        form->goTo(1);
        form->itemsStep()->addProduct(*loadedProduct(form, QStringLiteral("Ração Fiado")));
        form->goTo(2);
        SalePaymentStep *payment = form->paymentStep();
        QVERIFY(chooseInDropdown(payment->methodField(), QStringLiteral("Pagamento pendente")));
        // Before a date is chosen, the field shows the prompt text.
        QCOMPARE(payment->dueDateField()->text(), QStringLiteral("Selecione a data de vencimento"));
        QTRY_VERIFY(payment->dueDateField()->isVisible());
        QTest::mouseClick(payment->dueDateField(), Qt::LeftButton);
        DatePickerDialog *picker = nullptr;
        QTRY_VERIFY(
            (picker = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(&window.navigator))));
        QCOMPARE(picker->calendar()->minimumDate(), QDate::currentDate());
        // 157680000 s is 1825 days (5 × 365), the latest date the picker allows.
        QCOMPARE(picker->calendar()->maximumDate(),
                 QDateTime::currentDateTime().addSecs(157680000).date());
        picker->calendar()->setSelectedDate(due);
        QTest::mouseClick(testsupport::buttonNamed(picker, QStringLiteral("OK")), Qt::LeftButton);
        QTRY_COMPARE(payment->dueDateField()->text(), formatDate(due));
        if (!c.finalMethod.isEmpty()) {
            QVERIFY(chooseInDropdown(payment->methodField(), c.finalMethod));
            QVERIFY2(payment->dueDateField()->isHidden(), c.label);
        }
        form->goTo(3);
        QVERIFY2(form->step() == 3, c.label);
        // The review shows the due date only for the pending method.
        QVERIFY2(labelShowing(form->reviewStep(), c.paymentLine), c.label);
        form->mainButton()->click();
        QVERIFY2(completed.wait(15000), c.label);
        // due_date::text gives yyyy-MM-dd, the same form as Qt::ISODate.
        const auto rows = vendimo::test::sql(
            "select payment_method, due_date::text from public.sales where id = $1::uuid",
            {testsupport::text(completed.first().first().toString())});
        QVERIFY(!rows.empty());
        // The stored code must be pending for the first case and cash for the second.
        QCOMPARE(QString::fromStdString(rows.front().at(0).value_or("")), c.storedCode);
        QCOMPARE(QString::fromStdString(rows.front().at(1).value_or("")), c.storedDue);
    }
}

void SaleFormTest::scannerBurstAddsTheProductByItsCode()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    createProduct(QStringLiteral("Leite Escaneado"), 5.49, 10, QStringLiteral("7891000100103"));
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    form->goTo(1);
    SaleItemsStep *items = form->itemsStep();
    const QString code = QStringLiteral("7891000100103");

    struct Case
    {
        const char *label;
        // Where the keys arrive: the focus may be anywhere on the step.
        std::function<QWidget *()> target;
        int delayMs;
        bool enter;
        QString quantity;
    };
    // The cases build on one line: each scan adds one, 1 → 2 → 3, and the slow case must leave it
    // at 3.
    const QList<Case> cases{
        {"a burst closed by Enter on the product button",
         [items] { return items->productButton(); }, 0, true, QStringLiteral("1")},
        {"a burst without Enter on the page", [form] { return form; }, 0, false,
         QStringLiteral("2")},
        {"a burst into the barcode field", [items] { return items->barcodeField()->lineEdit(); }, 0,
         true, QStringLiteral("3")},
        // A person typing slowly without Enter is not a scanner: nothing is looked up.
        {"slow typing without Enter", [items] { return items->barcodeField()->lineEdit(); }, 80,
         false, QStringLiteral("3")},
    };
    for (const Case &c : cases) {
        items->barcodeField()->setText(QString());
        QWidget *target = c.target();
        // delayMs is the pause between keys; 0 sends the code as one burst.
        QTest::keyClicks(target, code, Qt::NoModifier, c.delayMs);
        if (c.enter)
            QTest::keyClick(target, Qt::Key_Return);
        // A fixed pause before checking, so a lookup set off by the keys, with or without Enter,
        // has had time to run.
        QTest::qWait(400);
        QVERIFY2(!items->lineRows().isEmpty(), c.label);
        QTRY_VERIFY2(quantityOf(items->lineRows().at(0)) == c.quantity, c.label);
        // Enter on the step's fields never moves on to the payment.
        QVERIFY2(form->step() == 1, c.label);
        // A scanned code is cleared from the field; slow typing leaves its text there.
        QVERIFY2(items->barcodeField()->text() == (c.delayMs > 0 ? code : QString()), c.label);
    }
    QCOMPARE(items->lineRows().size(), 1);

    // An unknown code keeps its text and says so.
    items->barcodeField()->setText(QStringLiteral("0000000000000"));
    // An unknown code: scanBarcode is awaited directly on the field's text.
    runTask(items->scanBarcode());
    QCOMPARE(testsupport::shownMessage(&window.navigator),
             QStringLiteral("Produto não encontrado."));
    QCOMPARE(items->barcodeField()->text(), QStringLiteral("0000000000000"));
}

void SaleFormTest::keyboardGoesOnAndBack()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    createProduct(QStringLiteral("Caneta Teclado"), 2.50, 3);
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    QCOMPARE(form->mainButton()->toolTip(), QStringLiteral("Continuar (Enter)"));
    QCOMPARE(form->backButton()->toolTip(), QStringLiteral("Voltar (Esc)"));
    // With no customer chosen, Enter still goes on from step 0.
    QTest::keyClick(form, Qt::Key_Return);
    QCOMPARE(form->step(), 1);
    // Enter in the empty barcode field is the page's: the empty cart keeps the step.
    QTest::keyClick(form->itemsStep()->barcodeField()->lineEdit(), Qt::Key_Return);
    QCOMPARE(form->step(), 1);
    QCOMPARE(form->errorLine()->message(),
             QStringLiteral("Adicione pelo menos um produto ou serviço."));
    form->itemsStep()->addProduct(*loadedProduct(form, QStringLiteral("Caneta Teclado")));
    QTest::keyClick(form->itemsStep()->barcodeField()->lineEdit(), Qt::Key_Return);
    QCOMPARE(form->step(), 2);
    QVERIFY(form->errorLine()->message().isEmpty());
    QTest::keyClick(form, Qt::Key_Return);
    QCOMPARE(form->step(), 3);
    QCOMPARE(form->mainButton()->toolTip(), QStringLiteral("Concluir venda (Enter)"));
    // Esc goes back one step at a time, from 3 to 0.
    for (const int step : {2, 1, 0}) {
        QTest::keyClick(form, Qt::Key_Escape);
        QCOMPARE(form->step(), step);
    }
    // What was chosen is still there; Esc on the first step leaves the form, storing nothing.
    QCOMPARE(form->state().draft.cart.size(), 1);
    const qint64 before = salesCount(m_organizationId);
    // Esc on step 0 pops the page; the result's false value means no sale was made.
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY(window.result.isFinished());
    QVERIFY(!window.result.value().toBool());
    QCOMPARE(salesCount(m_organizationId), before);
}

void SaleFormTest::newCustomerIsListedAndTheChoiceKept()
{
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    vendimo::test::sql("insert into public.customers (organization_id, name) "
                       "values ($1, 'Dona Cida Antiga')",
                       {testsupport::text(m_organizationId)});
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    form->customerStep()->customerField()->openPicker();
    QVERIFY(pickInSheet(&window.navigator, QStringLiteral("Dona Cida Antiga")));
    // Awaited, since the choice lands in the state only after the sheet closes.
    QTRY_VERIFY(form->state().customer.has_value());

    // Both ways ask for the customer form.
    QSignalSpy asked(form, &SaleFormPage::newCustomerRequested);
    form->customerStep()->newCustomerButton()->click();
    testsupport::iconButtonNamed(form->appBar(), QStringLiteral("Novo cliente"))->click();
    QCOMPARE(asked.count(), 2);

    // Once the form stored one, the list is read again and the choice stays.
    const qsizetype before = form->state().customers.size();
    vendimo::test::sql("insert into public.customers (organization_id, name) "
                       "values ($1, 'Dona Cida Nova')",
                       {testsupport::text(m_organizationId)});
    // Stands for the reload the form does after the customer form stores one; awaited before
    // reading the list.
    runTask(form->reloadCustomers());
    QCOMPARE(form->state().customers.size(), before + 1);
    QCOMPARE(form->state().customer->name, QStringLiteral("Dona Cida Antiga"));
    QCOMPARE(form->customerStep()->customerField()->field()->text(),
             QStringLiteral("Dona Cida Antiga"));
}

void SaleFormTest::pixReviewShowsAQrOfThePayload()
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // zbarimg reads the QR back from the screen capture, so the test fails without it.
    QVERIFY2(!zbarimg.isEmpty(), "zbarimg (zbar-tools) is needed to read the code back");
    const QString key = QStringLiteral("loja.vendas@example.com");
    // The key is stored with outer blanks, while the expected payload uses it trimmed. It is set
    // before the session and page, so the page reads the new key.
    vendimo::test::sql("update public.payment_methods set pix_key = $2 "
                       "where organization_id = $1 and code = 'pix'",
                       {testsupport::text(m_organizationId),
                        testsupport::text(QStringLiteral(" ") + key + QStringLiteral(" "))});
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    createProduct(QStringLiteral("Bolo Pix"), 23.45, 5);
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    form->goTo(1);
    form->itemsStep()->addProduct(*loadedProduct(form, QStringLiteral("Bolo Pix")));
    form->goTo(2);
    QVERIFY(chooseInDropdown(form->paymentStep()->methodField(), QStringLiteral("PIX")));
    form->goTo(3);
    PixQrView *pix = form->reviewStep()->pixView();
    QVERIFY(pix);
    // Built with the same function the form is expected to use, from the 23.45 sale, the key, this
    // city and the organization's name.
    const QString expected
        = buildPixPayload(23.45, key, QStringLiteral("SAO PAULO"), m_organizationName);
    QCOMPARE(pix->payload(), expected);
    // The QR is drawn 200 pixels on a side.
    QCOMPARE(pix->side(), 200);

    const QString picture = m_dir.filePath(QStringLiteral("pix.png"));
    QVERIFY(pix->grab().save(picture));
    QProcess reader;
    // --raw prints only the decoded data and -q silences the rest, so the output is just the
    // payload.
    reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), picture});
    QVERIFY(reader.waitForFinished(15000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), expected);
}

void SaleFormTest::renderPictures()
{
    // A key in UUID form, shown in the PIX review picture.
    const QString key = QStringLiteral("00000000-0000-4000-8000-000000000000");
    vendimo::test::sql("update public.payment_methods set pix_key = $2 "
                       "where organization_id = $1 and code = 'pix'",
                       {testsupport::text(m_organizationId), testsupport::text(key)});
    // Opened after the key is set, so the page reads the new key.
    SignedInSession owner(m_dir.path(), nextKey(), m_ownerEmail, password);
    createProduct(QStringLiteral("Queijo Minas Frescal Tradicional Peça Inteira 500 g"), 32.90, 8);
    ServiceInput wrap;
    wrap.name = QStringLiteral("Embalagem para presente");
    wrap.salePrice = 4.50;
    runTask(ServicesRepository().create(wrap));
    vendimo::test::sql("insert into public.customers (organization_id, name, document) "
                       "values ($1, 'Maria Aparecida dos Santos Figueiredo', '987.654.321-00')",
                       {testsupport::text(m_organizationId)});
    auto *form = new SaleFormPage(owner.provider());
    Window window(form);
    QVERIFY(waitLoaded(form));
    // Each saveRender writes the window as it looks at that moment, for looking at.
    QVERIFY(testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_customer")));
    form->customerStep()->customerField()->openPicker();
    QVERIFY(
        testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_customer_picker")));
    QVERIFY(
        pickInSheet(&window.navigator, QStringLiteral("Maria Aparecida dos Santos Figueiredo")));
    QTRY_VERIFY(!form->customerStep()->chosenRow()->isHidden());
    QVERIFY(
        testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_customer_chosen")));
    form->goTo(1);
    QVERIFY(testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_items_empty")));
    SaleItemsStep *items = form->itemsStep();
    // Added twice, it makes one line of quantity 2; with the service, two lines.
    items->addProduct(*loadedProduct(
        form, QStringLiteral("Queijo Minas Frescal Tradicional Peça Inteira 500 g")));
    items->addProduct(*loadedProduct(
        form, QStringLiteral("Queijo Minas Frescal Tradicional Peça Inteira 500 g")));
    items->serviceButton()->click();
    QVERIFY(pickInSheet(&window.navigator, QStringLiteral("Embalagem para presente")));
    QTRY_COMPARE(items->lineRows().size(), 2);
    QVERIFY(setLineDiscount(&window.navigator, items->lineRows().at(0), QStringLiteral("1,80")));
    QVERIFY(testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_items")));
    form->goTo(3);
    // From the items, goTo(3) lands on the payment step, which is then filled in before the
    // review.
    QCOMPARE(form->step(), 2);
    typeInto(form->paymentStep()->discountField(), QStringLiteral("3,00"));
    QVERIFY(chooseInDropdown(form->paymentStep()->methodField(), QStringLiteral("Crédito")));
    QVERIFY(chooseInDropdown(form->paymentStep()->installmentsField(), QStringLiteral("2x")));
    form->paymentStep()->noteField()->setText(QStringLiteral("Retirar na loja"));
    QVERIFY(testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_payment")));
    form->goTo(3);
    QVERIFY(testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_review")));
    form->goTo(2);
    QVERIFY(chooseInDropdown(form->paymentStep()->methodField(), QStringLiteral("PIX")));
    form->goTo(3);
    QVERIFY(testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_review_pix")));
    form->goTo(2);
    // A pending sale without its due date blocks at payment, as eachStepBlocksWithItsMessage
    // checks, so the blocked state is what gets rendered.
    QVERIFY(
        chooseInDropdown(form->paymentStep()->methodField(), QStringLiteral("Pagamento pendente")));
    form->goTo(3);
    QCOMPARE(form->step(), 2);
    QVERIFY(
        testsupport::saveRender(&window.navigator, QStringLiteral("sale_form_pending_blocked")));
}

VENDIMO_UI_TEST_MAIN(SaleFormTest)
#include "sale_form_test.moc"
