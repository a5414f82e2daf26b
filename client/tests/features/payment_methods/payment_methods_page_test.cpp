/*
 * Drives the payment-methods page, shown inside a Navigator, against the test backend. Every test
 * signs in to the one owner account that initTestCase creates, so methods, keys and bands saved by
 * one test are still there in later ones. Each test opens the page through showPage, which waits
 * for the loaded signal. It then calls a page action that raises a modal dialog, found by
 * openDialog polling the topmost ModalOverlay, and waits on actionFinished before checking the
 * page or a fresh repository read. For the PIX QR, scanned runs an external zbarimg on a grab of
 * the QR view to compare what it decodes with the built payload.
 */
#include "features/financial/data/financial_repository.h"
#include "features/payment_methods/data/payment_methods_repository.h"
#include "features/payment_methods/payment_method_dialogs.h"
#include "features/payment_methods/payment_methods_page.h"
#include "features/products/data/products_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/pix_payload.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/pix_qr_view.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Password for every account created here, used again for each sign-in.
const QString password = QStringLiteral("senha-certa-1");
// Unit id given to the product sold in methodUsedInASaleCannotBeDeleted.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Puts the page first in the navigator at a fixed 480×760 and shows it. Returns nullptr when
// loaded has not fired within 10 s, so each caller can QVERIFY the result.
PaymentMethodsPage *showPage(Navigator &navigator, SessionProvider &session)
{
    auto *page = new PaymentMethodsPage(session);
    navigator.setFirstPage(page);
    navigator.resize(480, 760);
    navigator.show();
    QSignalSpy loaded(page, &PaymentMethodsPage::loaded);
    if (!QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, 10000))
        return nullptr;
    return page;
}

// Linear search by code that returns a copy of the first match. It gives nullopt when no method
// has that code, so callers test presence before dereferencing.
std::optional<PaymentMethod> methodCoded(const QList<PaymentMethod> &methods, const QString &code)
{
    for (const PaymentMethod &method : methods) {
        if (method.code == code)
            return method;
    }
    return std::nullopt;
}

// Polls for up to 5 s until the window's topmost overlay casts to Dialog. Another dialog type on
// top casts to null and keeps the wait going. Returns nullptr on timeout.
template <typename Dialog> Dialog *openDialog(QWidget *window)
{
    Dialog *dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (dialog = qobject_cast<Dialog *>(ModalOverlay::topmost(window))); }, 5000);
    return shown ? dialog : nullptr;
}

// Reads a picture of `view` with zbarimg; empty when it reads nothing.
QString scanned(QWidget *view, const QString &reader)
{
    // The temporary directory and the picture in it are deleted when the function returns, after
    // zbarimg has finished reading.
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("qr.png"));
    // A failed grab or save returns empty, which never equals an expected payload.
    if (!view->grab().save(file))
        return {};
    QProcess zbar;
    // --raw prints only the decoded data, with no symbol-type prefix, and -q keeps other output
    // quiet, so stdout is the payload alone.
    zbar.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // A timeout or a nonzero exit, as when no code is found, also yields empty.
    if (!zbar.waitForFinished(30'000) || zbar.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    // Drops the one trailing newline that zbarimg writes after the data.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// The payment-methods page against the real backend: a method a sale used refuses deletion,
// the bands saved in the credit dialog come back in order, and the PIX QR reads back as the
// payload it was built from.
class PaymentMethodsPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void methodUsedInASaleCannotBeDeleted();
    void creditBandsReadBackInOrder();
    void pixKeyAndQrCode();
    void memberWithoutManageSettingsOnlyReads();
    void renderPictures();

private:
    // Directory holding the session and account files for every SignedInSession and createAccount
    // call in this test case.
    QTemporaryDir m_dir;
    // Owner account shared by all tests. It is also passed as the session key for each owner
    // SignedInSession.
    QString m_ownerEmail;
};

void PaymentMethodsPageTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points the support helpers at the test backend before any account is created.
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("meios"), password);
}

void PaymentMethodsPageTest::methodUsedInASaleCannotBeDeleted()
{
    // The repositories below take no client argument and run while this owner session is alive.
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    PaymentMethodsRepository writes;
    // Two methods: "vale" is used by the sale below and "cheque" is left unused, so the two delete
    // outcomes can be compared.
    runTask(writes.createPaymentMethod(QStringLiteral("vale"), QStringLiteral("Vale da casa")));
    runTask(writes.createPaymentMethod(QStringLiteral("cheque"), QStringLiteral("Cheque")));

    ProductsRepository products;
    ProductInput product;
    product.name = QStringLiteral("Caderno");
    product.unitId = unitId;
    product.salePrice = 12;
    // Created with 5 in stock, enough for the one-unit sale.
    const QString productId = runTask(products.create(product, 5));
    SaleInput sale;
    sale.paymentMethod = QStringLiteral("vale");
    sale.items = {SaleItemInput{productId, std::nullopt, 1, 0}};
    // A new UUID every run, so this sale is always a new request.
    sale.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The recorded sale ties "vale" to sales history, which is what makes the backend refuse its
    // deletion.
    runTask(SalesRepository().create(sale));

    Navigator navigator;
    PaymentMethodsPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    QCOMPARE(page->state(), PaymentMethodsPage::State::Rows);
    const std::optional<PaymentMethod> used = methodCoded(page->methods(), QStringLiteral("vale"));
    const std::optional<PaymentMethod> unused
        = methodCoded(page->methods(), QStringLiteral("cheque"));
    // "pending" is not created here but is listed anyway. Its menu offers neither rename nor
    // delete.
    const std::optional<PaymentMethod> pending
        = methodCoded(page->methods(), QStringLiteral("pending"));
    QVERIFY(used && unused && pending);
    QCOMPARE(PaymentMethodsPage::rowSubtitle(*used), QStringLiteral("Código: vale"));
    // Delete is still offered for a used method. The refusal comes from the backend only after
    // confirmation.
    QVERIFY(page->menuChoices(*used).contains(QStringLiteral("Excluir")));
    QVERIFY(!page->menuChoices(*pending).contains(QStringLiteral("Renomear")));
    QVERIFY(!page->menuChoices(*pending).contains(QStringLiteral("Excluir")));

    // The spy is attached before remove() so an early actionFinished is not missed.
    QSignalSpy finished(page, &PaymentMethodsPage::actionFinished);
    page->remove(*used);
    auto *confirm = openDialog<MaterialDialog>(navigator.window());
    QVERIFY(confirm);
    const QString warning
        = QStringLiteral("\"Vale da casa\" será removido. Meios já usados em vendas "
                         "não podem ser excluídos — nesse caso, desative-o.");
    const QList<QLabel *> labels = confirm->findChildren<QLabel *>();
    // Matches the exact label text, which quotes the method's name.
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [&](const QLabel *label) { return label->text() == warning; }));
    MaterialButton *remove = testsupport::buttonNamed(confirm, QStringLiteral("Excluir"));
    QVERIFY(remove);
    // Picture taken while the confirmation dialog is open.
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_delete")));
    remove->click();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    QCOMPARE(testsupport::shownMessage(navigator.window()),
             QStringLiteral("Este meio já foi usado em vendas. Em vez de excluir, desative-o."));
    // A fresh read from the backend confirms the method still exists there, not only in the page's
    // list.
    QVERIFY(
        methodCoded(runTask(FinancialRepository().listPaymentMethods()), QStringLiteral("vale")));

    // The unused one goes.
    finished.clear();
    page->remove(*unused);
    confirm = openDialog<MaterialDialog>(navigator.window());
    QVERIFY(confirm);
    testsupport::buttonNamed(confirm, QStringLiteral("Excluir"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    // QTRY because the page's list may refresh only after actionFinished.
    QTRY_VERIFY(!methodCoded(page->methods(), QStringLiteral("cheque")));
}

void PaymentMethodsPageTest::creditBandsReadBackInOrder()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    PaymentMethodsPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    const std::optional<PaymentMethod> credit
        = methodCoded(page->methods(), QStringLiteral("credit"));
    QVERIFY(credit);

    QSignalSpy finished(page, &PaymentMethodsPage::actionFinished);
    page->configureCredit(*credit);
    auto *dialog = openDialog<CreditConfigDialog>(navigator.window());
    QVERIFY(dialog);
    // Turns credit on with at most 10 installments.
    dialog->creditSwitch()->setChecked(true);
    dialog->maxField()->setText(QStringLiteral("10"));
    // Deletes every existing band, always clicking the first remove button and waiting for the
    // count to drop by one. Bands from earlier runs therefore do not mix with the typed ones.
    for (int i = dialog->removeButtons().size(); i > 0; --i) {
        dialog->removeButtons().first()->click();
        QTRY_COMPARE(dialog->removeButtons().size(), i - 1);
    }
    // Each row is min, max and rate. The rates use both a comma ("1,99") and a dot ("2.5")
    // decimal, and the 7–10 band leaves its rate empty.
    const QList<QStringList> typed{
        {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1,99")},
        {QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("2.5")},
        {QStringLiteral("7"), QStringLiteral("10"), QString()}};
    for (int i = 0; i < typed.size(); ++i) {
        dialog->addBandButton()->click();
        // Waits for the new row's three fields before typing into them.
        QTRY_COMPARE(dialog->bandFields().size(), i + 1);
        for (int f = 0; f < 3; ++f)
            dialog->bandFields().at(i).at(f)->setText(typed.at(i).at(f));
    }
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_credit")));
    // A band written backwards keeps the dialog open with the reason.
    dialog->bandFields().at(1).at(0)->setText(QStringLiteral("7"));
    dialog->saveButton()->click();
    // The message quotes the band's min then max: min 7 against max 6 gives "7" ≤ "6".
    QCOMPARE(dialog->errorLine()->text(),
             QStringLiteral("Faixas inválidas: use números e \"7\" ≤ \"6\"."));
    // Validation failed, so the dialog is still the topmost overlay.
    QCOMPARE(ModalOverlay::topmost(navigator.window()), dialog);
    // Puts the min back to 4, making the 4–6 band valid again.
    dialog->bandFields().at(1).at(0)->setText(QStringLiteral("4"));
    dialog->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);

    // Read back from the backend, not from the page.
    const std::optional<PaymentMethod> saved = methodCoded(
        runTask(FinancialRepository().listPaymentMethods()), QStringLiteral("credit"));
    QVERIFY(saved);
    QVERIFY(saved->isCredit);
    QCOMPARE(saved->maxInstallments, 10);
    QCOMPARE(saved->interestConfig.size(), 3);
    QCOMPARE(saved->interestConfig.at(0).min, 2);
    QCOMPARE(saved->interestConfig.at(1).max, 6);
    // The bands apply at their edges, both included; a count outside every band pays nothing.
    const QList<QPair<int, double>> rates{{1, 0},   {2, 1.99}, {3, 1.99}, {4, 2.5},
                                          {6, 2.5}, {7, 0},    {10, 0},   {11, 0}};
    // Tracing the saved bands: 2–3 at 1.99 gives 1.99 for 2 and 3, and 4–6 gives 2.5 for 4 and 6.
    // The empty-rate band 7–10 gives 0, and 1 and 11 fall outside every band, so they also give 0.
    for (const auto &[count, rate] : rates)
        QCOMPARE(saved->rateFor(count), rate);
}

void PaymentMethodsPageTest::pixKeyAndQrCode()
{
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The QR read-back needs zbarimg, so the test is skipped without it.
    if (reader.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    PaymentMethodsPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    std::optional<PaymentMethod> pix = methodCoded(page->methods(), QStringLiteral("pix"));
    QVERIFY(pix);

    // Without a key the QR cannot be made.
    if (!pix->pixKey || pix->pixKey->trimmed().isEmpty()) {
        page->showPixQr(*pix);
        auto *empty = openDialog<PixQrDialog>(navigator.window());
        QVERIFY(empty);
        // With no key, the QR dialog opens without a QR view.
        QVERIFY(!empty->qrView());
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_qr_no_key")));
        empty->done();
    }

    // Blanks only: nothing saved, the snack bar says why.
    QSignalSpy finished(page, &PaymentMethodsPage::actionFinished);
    page->editPixKey(*pix);
    auto *keyDialog = openDialog<PixKeyDialog>(navigator.window());
    QVERIFY(keyDialog);
    // The same dialog is reused below, so this refusal leaves it open.
    keyDialog->keyField()->setText(QStringLiteral("   "));
    keyDialog->saveButton()->click();
    QCOMPARE(testsupport::shownMessage(navigator.window()), QStringLiteral("Informe a chave PIX."));
    // The key type is picked by its item data "email", not by its label.
    keyDialog->typeField()->setCurrentIndex(
        keyDialog->typeField()->findData(QStringLiteral("email")));
    // The surrounding spaces are trimmed on save, as the check after saving shows.
    keyDialog->keyField()->setText(QStringLiteral("  caixa@loja.com.br "));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_pix_key")));
    keyDialog->saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    // Re-read from the page, because the earlier copy still holds the old key.
    pix = methodCoded(page->methods(), QStringLiteral("pix"));
    QCOMPARE(pix->pixKey.value_or(QString()), QStringLiteral("caixa@loja.com.br"));
    QCOMPARE(pix->pixKeyType.value_or(QString()), QStringLiteral("email"));
    QVERIFY(
        PaymentMethodsPage::rowSubtitle(*pix).endsWith(QStringLiteral("PIX: caixa@loja.com.br")));

    page->showPixQr(*pix);
    auto *qr = openDialog<PixQrDialog>(navigator.window());
    QVERIFY(qr && qr->qrView());
    // The open-amount code first, then a typed amount and city.
    QCOMPARE(qr->qrView()->payload(),
             buildPixPayload(std::nullopt, QStringLiteral("caixa@loja.com.br"),
                             QStringLiteral("SAO PAULO"), qr->nameField()->text()));
    qr->cityField()->setText(QStringLiteral("Campinas"));
    qr->amountInput()->lineEdit()->clear();
    // The money mask takes keystrokes as cents: "4990" becomes 49.90.
    QTest::keyClicks(qr->amountInput()->lineEdit(), QStringLiteral("4990"));
    const QString expected = buildPixPayload(49.90, QStringLiteral("caixa@loja.com.br"),
                                             QStringLiteral("Campinas"), qr->nameField()->text());
    QCOMPARE(qr->qrView()->payload(), expected);
    navigator.resize(480, 900);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_qr")));
    // Decodes the rendered widget itself, so the drawn image must carry exactly the expected
    // payload.
    QCOMPARE(scanned(qr->qrView(), reader), expected);
}

void PaymentMethodsPageTest::memberWithoutManageSettingsOnlyReads()
{
    QString organizationId;
    {
        // The owner session lives only long enough to read the organization id.
        SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
        organizationId = owner.organizationId();
    }
    testsupport::AccountOptions options;
    options.joinOrganizationId = organizationId;
    // Joins the owner's organization with only register_sales, so this member cannot manage
    // payment methods.
    options.permissions = {QStringLiteral("register_sales")};
    const QString memberEmail = testsupport::createAccount(
        m_dir.path(), QStringLiteral("meios-leitor"), password, options);
    SignedInSession member(m_dir.path(), memberEmail, memberEmail, password);
    Navigator navigator;
    PaymentMethodsPage *page = showPage(navigator, member.provider());
    QVERIFY(page);
    QCOMPARE(page->state(), PaymentMethodsPage::State::Rows);
    QVERIFY(!page->newButton());
    // A read-only member gets no menu choices and no row actions on the first method.
    QVERIFY(page->menuChoices(page->methods().first()).isEmpty());
    QVERIFY(page->list()->model()->item(0).actions.isEmpty());

    // The hub's shortcut refuses as well.
    PaymentMethodsPage::openPixKeyEditor(page, member.provider());
    // The static shortcut checks permission itself and shows the refusal message instead of
    // opening the editor.
    QCOMPARE(testsupport::shownMessage(navigator.window()),
             QStringLiteral("Sem permissão para gerenciar meios de pagamento."));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_read_only")));
}

void PaymentMethodsPageTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    PaymentMethodsPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_list")));
    const std::optional<PaymentMethod> credit
        = methodCoded(page->methods(), QStringLiteral("credit"));
    const std::optional<PaymentMethod> pix = methodCoded(page->methods(), QStringLiteral("pix"));
    QVERIFY(credit && pix);

    page->configureCredit(*credit);
    auto *dialog = openDialog<CreditConfigDialog>(navigator.window());
    QVERIFY(dialog);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_credit_dialog")));
    // Closes each dialog before opening the next, so openDialog finds the new one on top.
    dialog->done();
    page->create();
    auto *create = openDialog<MethodNameDialog>(navigator.window());
    QVERIFY(create);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_new")));
    create->done();

    // Sets the key straight through the repository. The local copy is given the same key so the
    // dialog has one without reloading the page.
    runTask(PaymentMethodsRepository().setPaymentPix(pix->id, QStringLiteral("+5511912345678"),
                                                     QStringLiteral("phone")));
    PaymentMethod keyed = *pix;
    keyed.pixKey = QStringLiteral("+5511912345678");
    page->showPixQr(keyed);
    auto *qr = openDialog<PixQrDialog>(navigator.window());
    QVERIFY(qr);
    // A taller window for the saved picture of the QR dialog.
    navigator.resize(480, 900);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payment_methods_qr_dialog")));
}

VENDIMO_UI_TEST_MAIN(PaymentMethodsPageTest)
#include "payment_methods_page_test.moc"
