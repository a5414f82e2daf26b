/*
 * Exercises the promotion dialog, its product picker and the promotions list texts with no
 * backend, using a fixed three-product shelf. init gives each test a fresh shown window, and
 * cleanup drops the window and any pending result. openDialog starts PromotionDialog::ask, keeps
 * the returned task in m_result so a test can check isReady and read the form data, and returns
 * the overlay on top. The request parameters are checked by calling
 * PromotionsRepository::writeParams directly.
 */
#include "features/promotions/data/promotions_repository.h"
#include "features/promotions/product_multi_select.h"
#include "features/promotions/promotion_dialog.h"
#include "features/promotions/promotion_texts.h"
#include "shared/models/promotion.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"
#include "support/widget_lookup.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>

#include <memory>

using testsupport::buttonNamed;
using testsupport::shownMessage;

namespace {

// A product with only id, name and sale price set; the dialog and picker need nothing more.
Product product(const QString &id, const QString &name, double price)
{
    Product item;
    item.id = id;
    item.name = name;
    item.salePrice = price;
    return item;
}

// Order p1, p2, p3, which the picker's visibleChecks indices follow. Two names contain café in
// different cases; the third has other accents.
QList<Product> shelf()
{
    return {product(QStringLiteral("p1"), QStringLiteral("Café torrado 500 g"), 18.9),
            product(QStringLiteral("p2"), QStringLiteral("Açúcar cristal"), 4.5),
            product(QStringLiteral("p3"), QStringLiteral("CAFÉ solúvel"), 12.0)};
}

} // namespace

// The promotion dialog and its product picker driven through their widgets, and the words of
// the promotions list.
class PromotionDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and waits until the window is exposed, so clicks reach the widgets.
    void init();
    void cleanup();
    void saveNamesTheFirstFault_data();
    void saveNamesTheFirstFault();
    void savedFormHoldsWholeDaysAndTrimmedName();
    void editedPromotionStartsWithItsValues();
    void rowsOpenTheDayPickersAndTheProductPicker();
    void writeParamsSendInstantsInUtcAndNoListForAllProducts();
    void pickerFiltersAndKeepsTicks();
    void rowTexts_data();
    void rowTexts();
    void renderPictures();

private:
    PromotionDialog *openDialog(const std::optional<Promotion> &promotion = std::nullopt,
                                const QStringList &selected = {});

    // Parent of every overlay opened in a test; resetting it destroys them.
    std::unique_ptr<QWidget> m_window;
    // Empty until openDialog; then holds the dialog's pending result until cleanup.
    std::optional<QCoro::Task<std::optional<PromotionFormData>>> m_result;
};

void PromotionDialogTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void PromotionDialogTest::cleanup()
{
    // The window goes first, then the task that was waiting on its dialog.
    m_window.reset();
    m_result.reset();
}

PromotionDialog *PromotionDialogTest::openDialog(const std::optional<Promotion> &promotion,
                                                 const QStringList &selected)
{
    // emplace replaces any earlier task. ask returns while the dialog is still open, so the dialog
    // is found as the topmost overlay.
    m_result.emplace(PromotionDialog::ask(m_window.get(), promotion, selected, shelf()));
    // Yields nullptr when the topmost overlay is not a PromotionDialog; every caller checks with
    // QVERIFY.
    return qobject_cast<PromotionDialog *>(ModalOverlay::topmost(m_window.get()));
}

void PromotionDialogTest::saveNamesTheFirstFault_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("amount"); // typed digits of the money field, or the percentage
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<int>("startOffset"); // days from today; -1000 for none
    QTest::addColumn<int>("endOffset");   // -1000 for none
    QTest::addColumn<bool>("allProducts");
    QTest::addColumn<QString>("message"); // empty: the dialog closes with the form

    const QString percentRange = QStringLiteral("Informe um percentual entre 0,01 e 100.");
    const QString noAmount = QStringLiteral("Informe um valor de desconto.");
    const QString noName = QStringLiteral("Informe o nome da promoção.");
    const QString noStart = QStringLiteral("Informe a data de início (ou use vigência ilimitada).");
    const QString endFirst = QStringLiteral("A data de fim é anterior ao início.");
    const QString noProduct
        = QStringLiteral("Selecione ao menos um produto ou use \"Todos os produtos\".");
    // Sentinel meaning a date is left unset; the test compares offsets against the same -1000.
    constexpr int none = -1000;

    // Every field wrong: the discount is named first, then each in turn.
    // clang-format off
    QTest::newRow("empty-amount-first") << "" << false << "" << false << none << none << false << noAmount;
    // Three zeros typed into the money field give a zero amount, which counts as no discount.
    QTest::newRow("zero-amount") << "Natal" << false << "000" << true << none << none << true << noAmount;
    QTest::newRow("empty-percent-first") << "" << true << "" << false << none << none << false << percentRange;
    QTest::newRow("percent-zero") << "Natal" << true << "0" << true << none << none << true << percentRange;
    // 100,5 is over the limit, while 100 itself passes in the row after next.
    QTest::newRow("percent-over-100") << "Natal" << true << "100,5" << true << none << none << true << percentRange;
    QTest::newRow("percent-text") << "Natal" << true << "dez" << true << none << none << true << percentRange;
    QTest::newRow("percent-100") << "Natal" << true << "100" << true << none << none << true << "";
    QTest::newRow("percent-0,001") << "Natal" << true << "0,001" << true << none << none << true << "";
    QTest::newRow("blank-name") << "   " << false << "250" << false << none << none << false << noName;
    // Without unlimited, an end alone is not enough; the start is required.
    QTest::newRow("no-start") << "Natal" << false << "250" << false << none << 3 << false << noStart;
    QTest::newRow("unlimited-needs-no-start") << "Natal" << false << "250" << true << none << none << true << "";
    QTest::newRow("end-before-start") << "Natal" << false << "250" << false << 5 << 4 << false << endFirst;
    // An end on the same day as the start is accepted.
    QTest::newRow("end-on-start-day") << "Natal" << false << "250" << false << 5 << 5 << true << "";
    // Once unlimited is on, an end before the start no longer matters.
    QTest::newRow("unlimited-ignores-end") << "Natal" << false << "250" << true << 5 << 4 << true << "";
    // Only the product choice is missing: a start is set, and all products is off with nothing
    // selected.
    QTest::newRow("no-product") << "Natal" << false << "250" << false << 0 << none << false << noProduct;
    // clang-format on
}

void PromotionDialogTest::saveNamesTheFirstFault()
{
    QFETCH(QString, name);
    QFETCH(bool, percent);
    QFETCH(QString, amount);
    QFETCH(bool, unlimited);
    QFETCH(int, startOffset);
    QFETCH(int, endOffset);
    QFETCH(bool, allProducts);
    QFETCH(QString, message);

    PromotionDialog *dialog = openDialog();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->nameField()->lineEdit(), name);
    if (percent) {
        // The click lands at three quarters of the width, in the second segment, index 1, which
        // selects percent.
        QTest::mouseClick(
            dialog->typeButton(), Qt::LeftButton, {},
            QPoint(dialog->typeButton()->width() * 3 / 4, dialog->typeButton()->height() / 2));
        QCOMPARE(dialog->typeButton()->currentIndex(), 1);
        QVERIFY(dialog->percentField()->isVisible());
        QVERIFY(!dialog->amountField()->isVisible());
        QTest::keyClicks(dialog->percentField()->lineEdit(), amount);
    } else {
        // Selecting all and pressing backspace empties the money field before the amount is typed.
        dialog->amountField()->lineEdit()->selectAll();
        QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->amountField()->lineEdit(), amount);
    }
    // Both switches start off, so one click turns each on.
    if (unlimited)
        QTest::mouseClick(dialog->unlimitedSwitch(), Qt::LeftButton);
    QCOMPARE(dialog->unlimitedSwitch()->isChecked(), unlimited);
    const QDate today = QDate::currentDate();
    // Offsets count days from today.
    if (startOffset != -1000)
        dialog->setStartDate(today.addDays(startOffset));
    if (endOffset != -1000)
        dialog->setEndDate(today.addDays(endOffset));
    if (allProducts)
        QTest::mouseClick(dialog->allProductsSwitch(), Qt::LeftButton);
    // The product row is hidden exactly when all products is on.
    QCOMPARE(dialog->productsRow()->isHidden(), allProducts);

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // An empty message means the save must succeed and close the dialog with form data.
    if (message.isEmpty()) {
        // The task becomes ready only when the dialog closes.
        QTRY_VERIFY(m_result->isReady());
        const std::optional<PromotionFormData> data = QCoro::waitFor(*m_result);
        QVERIFY(data);
        QCOMPARE(data->discountType, percent ? QStringLiteral("percent") : QStringLiteral("value"));
        QVERIFY(data->discountValue > 0);
        QVERIFY(shownMessage(m_window.get()).isEmpty());
        return;
    }
    QCOMPARE(shownMessage(m_window.get()), message);
    // Errors show as a snack bar lasting 4000 ms.
    QCOMPARE(SnackBarHost::of(m_window.get())->duration(), std::chrono::milliseconds(4000));
    // The dialog stays open with what was typed.
    QCOMPARE(ModalOverlay::topmost(m_window.get()), dialog);
    // The task is still pending, so the caller has received nothing.
    QVERIFY(!m_result->isReady());
}

void PromotionDialogTest::savedFormHoldsWholeDaysAndTrimmedName()
{
    PromotionDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Nova promoção"));
    // The name field takes focus when the dialog opens and accepts at most 120 characters.
    QTRY_VERIFY(dialog->nameField()->lineEdit()->hasFocus());
    QCOMPARE(dialog->nameField()->lineEdit()->maxLength(), 120);
    QCOMPARE(dialog->typeButton()->currentIndex(), 0);
    QCOMPARE(dialog->startRow()->title(), QStringLiteral("Início *"));
    QCOMPARE(dialog->endRow()->title(), QStringLiteral("Fim (opcional)"));
    QCOMPARE(dialog->productsRow()->title(), QStringLiteral("Escolher produtos *"));

    // Inserted with spaces at both ends to show the saved name is trimmed.
    dialog->nameField()->lineEdit()->insert(QStringLiteral("  Semana do café  "));
    dialog->amountField()->setValue(2.5);
    dialog->setStartDate(QDate(2031, 3, 5));
    dialog->setEndDate(QDate(2031, 3, 12));
    // Chosen dates appear in the row titles as dd/MM/yyyy.
    QCOMPARE(dialog->startRow()->title(), QStringLiteral("Início: 05/03/2031"));
    QCOMPARE(dialog->endRow()->title(), QStringLiteral("Fim: 12/03/2031"));
    // The selection keeps the order given, p3 before p1, not the shelf order.
    dialog->setSelectedIds({QStringLiteral("p3"), QStringLiteral("p1")});
    QCOMPARE(dialog->productsRow()->title(), QStringLiteral("Produtos selecionados (2)"));

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_result->isReady());
    const std::optional<PromotionFormData> data = QCoro::waitFor(*m_result);
    QVERIFY(data);
    QCOMPARE(data->name, QStringLiteral("Semana do café"));
    QCOMPARE(data->discountType, QStringLiteral("value"));
    QCOMPARE(data->discountValue, 2.5);
    QVERIFY(!data->isUnlimited);
    // Local midnight of the chosen days, whatever the machine's zone.
    QCOMPARE(data->startsAt, std::optional<QDateTime>(QDateTime(QDate(2031, 3, 5), QTime(0, 0))));
    // Read back in local time, the start is still midnight.
    QCOMPARE(data->startsAt->toLocalTime().time(), QTime(0, 0));
    QCOMPARE(data->endsAt, std::optional<QDateTime>(QDateTime(QDate(2031, 3, 12), QTime(0, 0))));
    QCOMPARE(data->productIds, QStringList({QStringLiteral("p3"), QStringLiteral("p1")}));
    QVERIFY(!data->appliesToAllProducts);
}

void PromotionDialogTest::editedPromotionStartsWithItsValues()
{
    Promotion promotion;
    promotion.id = QStringLiteral("x");
    promotion.name = QStringLiteral("Queima de estoque");
    promotion.discountType = QStringLiteral("percent");
    promotion.discountValue = 7.5;
    promotion.startsAt = QDateTime(QDate(2031, 1, 10), QTime(0, 0));
    promotion.endsAt = QDateTime(QDate(2031, 2, 1), QTime(0, 0));

    // The selected ids are passed apart from the promotion and fill the product row's count.
    PromotionDialog *dialog = openDialog(promotion, {QStringLiteral("p2")});
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Editar promoção"));
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Queima de estoque"));
    QCOMPARE(dialog->typeButton()->currentIndex(), 1);
    // The percentage is shown with a comma, and the helper text gives examples.
    QCOMPARE(dialog->percentField()->text(), QStringLiteral("7,5"));
    QCOMPARE(dialog->percentField()->helperText(), QStringLiteral("Ex.: 10 ou 7,5"));
    QCOMPARE(dialog->startRow()->title(), QStringLiteral("Início: 10/01/2031"));
    QCOMPARE(dialog->endRow()->title(), QStringLiteral("Fim: 01/02/2031"));
    QCOMPARE(dialog->productsRow()->title(), QStringLiteral("Produtos selecionados (1)"));

    // Unlimited drops the end but keeps the start; all products hides the choice.
    QTest::mouseClick(dialog->unlimitedSwitch(), Qt::LeftButton);
    QVERIFY(dialog->endRow()->isHidden());
    QTest::mouseClick(dialog->allProductsSwitch(), Qt::LeftButton);
    QVERIFY(dialog->productsRow()->isHidden());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_result->isReady());
    const std::optional<PromotionFormData> data = QCoro::waitFor(*m_result);
    QVERIFY(data);
    QCOMPARE(data->discountValue, 7.5);
    QVERIFY(data->isUnlimited);
    // Unlimited keeps the start as it was and clears the end.
    QCOMPARE(data->startsAt, promotion.startsAt);
    QVERIFY(!data->endsAt);
    QVERIFY(data->appliesToAllProducts);
    // With all products on, the parameters send null rather than an id list.
    QCOMPARE(PromotionsRepository::writeParams(*data).value(QLatin1String("p_product_ids")),
             QJsonValue(QJsonValue::Null));
}

void PromotionDialogTest::rowsOpenTheDayPickersAndTheProductPicker()
{
    PromotionDialog *dialog = openDialog(std::nullopt, {QStringLiteral("p1")});
    QVERIFY(dialog);
    const QDate today = QDate::currentDate();

    // Start: from today, within 1 January of last year to 1 January three years ahead.
    QTest::mouseClick(dialog->startRow(), Qt::LeftButton);
    auto *picker = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(picker);
    // The start picker opens on today when no start is set.
    QCOMPARE(picker->selectedDate(), today);
    QCOMPARE(picker->calendar()->minimumDate(), QDate(today.year() - 1, 1, 1));
    QCOMPARE(picker->calendar()->maximumDate(), QDate(today.year() + 3, 1, 1));
    picker->calendar()->setSelectedDate(today.addDays(2));
    // Confirming the picker sets the dialog's start date.
    QTest::mouseClick(buttonNamed(picker, QStringLiteral("OK")), Qt::LeftButton);
    QTRY_COMPARE(dialog->startDate(), std::optional<QDate>(today.addDays(2)));
    QCOMPARE(dialog->startRow()->title(),
             QStringLiteral("Início: ") + today.addDays(2).toString(QStringLiteral("dd/MM/yyyy")));

    // End: picked, then cleared by its button; cancelling a picker changes nothing.
    auto *clear = dialog->endRow()->findChild<IconButton *>();
    QVERIFY(clear && clear->isHidden());
    QTest::mouseClick(dialog->endRow(), Qt::LeftButton);
    picker = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(picker);
    picker->calendar()->setSelectedDate(today.addDays(9));
    QTest::mouseClick(buttonNamed(picker, QStringLiteral("OK")), Qt::LeftButton);
    QTRY_COMPARE(dialog->endDate(), std::optional<QDate>(today.addDays(9)));
    QVERIFY(!clear->isHidden());
    QTest::mouseClick(dialog->endRow(), Qt::LeftButton);
    picker = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(m_window.get()));
    // Reopening the picker starts on the current end date.
    QCOMPARE(picker->selectedDate(), today.addDays(9));
    QTest::mouseClick(buttonNamed(picker, QStringLiteral("Cancelar")), Qt::LeftButton);
    // Cancelling closes only the picker, leaving the dialog on top.
    QTRY_COMPARE(ModalOverlay::topmost(m_window.get()), dialog);
    QCOMPARE(dialog->endDate(), std::optional<QDate>(today.addDays(9)));
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(dialog->endDate(), std::nullopt);
    QCOMPARE(dialog->endRow()->title(), QStringLiteral("Fim (opcional)"));

    // Products: the picker starts with the dialog's choice and hands back its own.
    QTest::mouseClick(dialog->productsRow(), Qt::LeftButton);
    auto *products = qobject_cast<ProductMultiSelect *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(products);
    // The picker opens with the dialog's choice, p1, ticked.
    QCOMPARE(products->selectedIds(), QStringList({QStringLiteral("p1")}));
    // With no filter, index 2 is p3.
    products->visibleChecks().at(2)->click();
    QTest::mouseClick(products->confirmButton(), Qt::LeftButton);
    // The ids come back in the order they were ticked: p1, then p3.
    QTRY_COMPARE(dialog->selectedIds(), QStringList({QStringLiteral("p1"), QStringLiteral("p3")}));
    QCOMPARE(dialog->productsRow()->title(), QStringLiteral("Produtos selecionados (2)"));
}

// No widgets: this checks only how form data becomes request parameters.
void PromotionDialogTest::writeParamsSendInstantsInUtcAndNoListForAllProducts()
{
    PromotionFormData data;
    data.name = QStringLiteral("Natal");
    data.discountType = QStringLiteral("percent");
    data.discountValue = 0.001;
    // Midnight at UTC-3 is 03:00 UTC, so the instant is sent as 2031-12-01T03:00:00.000Z.
    data.startsAt = QDateTime(QDate(2031, 12, 1), QTime(0, 0), QTimeZone(-3 * 3600));
    data.productIds = {QStringLiteral("p1"), QStringLiteral("p2")};

    QJsonObject params = PromotionsRepository::writeParams(data);
    QCOMPARE(params.value(QLatin1String("p_starts_at")).toString(),
             QStringLiteral("2031-12-01T03:00:00.000Z"));
    // An unset end is sent as null, not left out.
    QCOMPARE(params.value(QLatin1String("p_ends_at")), QJsonValue(QJsonValue::Null));
    QCOMPARE(params.value(QLatin1String("p_discount_value")).toDouble(), 0.001);
    QCOMPARE(params.value(QLatin1String("p_product_ids")).toArray(),
             QJsonArray({QStringLiteral("p1"), QStringLiteral("p2")}));
    QCOMPARE(params.value(QLatin1String("p_applies_to_all")), QJsonValue(false));
    // Exactly eight keys; adding or removing a parameter changes this count.
    QCOMPARE(params.size(), 8);

    data.appliesToAllProducts = true;
    params = PromotionsRepository::writeParams(data);
    QCOMPARE(params.value(QLatin1String("p_product_ids")), QJsonValue(QJsonValue::Null));
}

void PromotionDialogTest::pickerFiltersAndKeepsTicks()
{
    std::optional<QStringList> picked;
    QCoro::Task<std::optional<QStringList>> result
        = ProductMultiSelect::pick(m_window.get(), shelf(), {QStringLiteral("p2")});
    auto *picker = qobject_cast<ProductMultiSelect *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(picker);
    QCOMPARE(picker->title(), QStringLiteral("Produtos da promoção"));
    QCOMPARE(picker->filterField()->placeholderText(), QStringLiteral("Filtrar produto..."));
    QCOMPARE(picker->confirmButton()->text(), QStringLiteral("Confirmar (1)"));
    QCOMPARE(picker->visibleChecks().size(), 3);

    // Case is ignored and the typed text trimmed; accents must match.
    picker->filterField()->lineEdit()->insert(QStringLiteral("  café "));
    // café matches p1 and, ignoring case, CAFÉ solúvel (p3), but not Açúcar cristal.
    QCOMPARE(picker->visibleChecks().size(), 2);
    // Among the two shown, index 1 is p3.
    picker->visibleChecks().at(1)->click();
    QCOMPARE(picker->confirmButton()->text(), QStringLiteral("Confirmar (2)"));

    // No shelf product matches, so no checks are shown and the empty label appears.
    picker->filterField()->setText(QStringLiteral("feijão"));
    QVERIFY(picker->visibleChecks().isEmpty());
    QLabel *empty = nullptr;
    // The empty-state label is found by its text among all labels.
    for (QLabel *label : picker->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Nenhum produto encontrado."))
            empty = label;
    }
    QVERIFY(empty && !empty->isHidden());

    // Clearing the filter shows all three again, and the ticks made while filtered are kept.
    picker->filterField()->setText(QString());
    QCOMPARE(picker->visibleChecks().size(), 3);
    QVERIFY(picker->visibleChecks().at(1)->isChecked());
    QVERIFY(picker->visibleChecks().at(2)->isChecked());
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(result.isReady());
    // The result lists p2, ticked from the start, then p3.
    QCOMPARE(QCoro::waitFor(result),
             std::optional<QStringList>({QStringLiteral("p2"), QStringLiteral("p3")}));

    // Opened with nothing ticked, then cancelled; a cancelled pick yields nullopt.
    QCoro::Task<std::optional<QStringList>> cancelled
        = ProductMultiSelect::pick(m_window.get(), shelf(), {});
    QTest::mouseClick(
        buttonNamed(ModalOverlay::topmost(m_window.get()), QStringLiteral("Cancelar")),
        Qt::LeftButton);
    QTRY_VERIFY(cancelled.isReady());
    QCOMPARE(QCoro::waitFor(cancelled), std::nullopt);
}

void PromotionDialogTest::rowTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<int>("startDays"); // relative to now; 999 for none
    QTest::addColumn<int>("endDays");   // 999 for none
    QTest::addColumn<bool>("allProducts");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("running");

    // Two product names; one row uses only the first.
    const QStringList two{QStringLiteral("Arroz 5 kg"), QStringLiteral("Feijão 1 kg")};
    // clang-format off
    QTest::newRow("value-unlimited-running")
        << "value" << 2.5 << true << true << 999 << 999 << true << QStringList()
        << "R$ 2,50 de desconto" << "Todos os produtos" << "Vigência ilimitada • vigente" << true;
    // A fractional percent is shown with a comma. A start with no end reads a partir de.
    QTest::newRow("fractional-percent-from-start")
        << "percent" << 7.5 << true << false << -2 << 999 << false << two
        << "7,5% de desconto" << "Arroz 5 kg, Feijão 1 kg" << "a partir de {start} • vigente"
        << true;
    // A start three days ahead is not running yet, so the state reads aguardando/encerrada.
    QTest::newRow("whole-percent-waiting")
        << "percent" << 10.0 << true << false << 3 << 9 << false << QStringList()
        << "10% de desconto" << "Nenhum produto vinculado"
        << "{start} → {end} • aguardando/encerrada" << false;
    // Thousands take a dot and decimals a comma: 1234.5 becomes R$ 1.234,50.
    QTest::newRow("ended")
        << "value" << 1234.5 << true << false << -9 << -1 << true << QStringList()
        << "R$ 1.234,50 de desconto" << "Todos os produtos"
        << "{start} → {end} • aguardando/encerrada" << false;
    // Now lies inside the period, but the promotion is inactive, which takes precedence.
    QTest::newRow("inactive-though-in-period")
        << "percent" << 0.001 << false << false << -1 << 1 << false << two.mid(0, 1)
        << "0,001% de desconto" << "Arroz 5 kg" << "{start} → {end} • inativa" << false;
    // clang-format on
}

void PromotionDialogTest::rowTexts()
{
    QFETCH(QString, type);
    QFETCH(double, value);
    QFETCH(bool, active);
    QFETCH(bool, unlimited);
    QFETCH(int, startDays);
    QFETCH(int, endDays);
    QFETCH(bool, allProducts);
    QFETCH(QStringList, names);
    QFETCH(QString, discount);
    QFETCH(QString, scope);
    QFETCH(QString, state);
    QFETCH(bool, running);

    const QDateTime now = QDateTime::currentDateTime();
    Promotion promotion;
    promotion.discountType = type;
    promotion.discountValue = value;
    promotion.isActive = active;
    promotion.isUnlimited = unlimited;
    // Stored in UTC as the backend sends them; the row shows local days.
    if (startDays != 999)
        promotion.startsAt = now.addDays(startDays).toUTC();
    if (endDays != 999)
        promotion.endsAt = now.addDays(endDays).toUTC();
    promotion.appliesToAllProducts = allProducts;
    promotion.productNames = names;

    // Formats the local date of now plus the given days. For the 999 sentinel the date it gives
    // matches no placeholder, so nothing is replaced.
    const auto day = [&now](int days) {
        return now.addDays(days).date().toString(QStringLiteral("dd/MM/yyyy"));
    };
    state.replace(QStringLiteral("{start}"), day(startDays))
        .replace(QStringLiteral("{end}"), day(endDays));
    QCOMPARE(promotionDiscountText(promotion), discount);
    QCOMPARE(promotionScopeText(promotion), scope);
    // now is passed in, so the period state and running flag do not depend on the clock while the
    // check runs.
    QCOMPARE(promotionPeriodText(promotion, now), state);
    QCOMPARE(promotionIsRunning(promotion, now), running);
}

void PromotionDialogTest::renderPictures()
{
    PromotionDialog *dialog = openDialog();
    QVERIFY(dialog);
    dialog->nameField()->lineEdit()->insert(QStringLiteral("Semana do café"));
    dialog->amountField()->setValue(2.5);
    // A name and amount but no start and unlimited off, so the start message is the one captured.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(shownMessage(m_window.get()),
             QStringLiteral("Informe a data de início (ou use vigência ilimitada)."));
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("promotion_dialog_validation")));
    // Closes the dialog before the picker opens, so the next render shows only the picker.
    dialog->done();

    // The task is kept alive while the picker is rendered.
    QCoro::Task<std::optional<QStringList>> picked
        = ProductMultiSelect::pick(m_window.get(), shelf(), {QStringLiteral("p1")});
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("promotion_product_picker")));
    // Closes the picker left on top.
    ModalOverlay::topmost(m_window.get())->done();
}

VENDIMO_UI_TEST_MAIN(PromotionDialogTest)
#include "promotion_dialog_test.moc"
