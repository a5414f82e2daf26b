/*
 * Drives the shared pickers and dialogs through their widgets: typing and tapping in the
 * searchable picker, the dropdown field built on it, the sliding search bar and the typed-name
 * delete confirmation. init gives each test a fresh shown window and cleanup drops it. The picker
 * and dialog calls return coroutine tasks while their sheet is already on screen. Each test finds
 * the sheet as the window's topmost overlay, acts on it, and then waits for the task to become
 * ready.
 */
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/searchable_picker.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVariantAnimation>

#include <memory>

namespace {

struct Customer
{
    QString name;
    QString detail;
};

// Four items, the last with no detail; rows keep these indexes, so row 1 has the CPF detail and
// row 2 the product code.
const QList<Customer> kCustomers{
    {QStringLiteral("João Silva"), QStringLiteral("(11) 98765-4321")},
    {QStringLiteral("Maria Conceição"), QStringLiteral("CPF 123.456.789-09")},
    {QStringLiteral("Parafuso sextavado"), QStringLiteral("Cód. 1.234")},
    {QStringLiteral("Cliente sem detalhe"), QString()},
};

QString nameOf(const Customer &customer)
{
    return customer.name;
}

QString detailOf(const Customer &customer)
{
    return customer.detail;
}

// Returns null unless the topmost overlay over window is a BottomSheet whose content is a
// SearchablePickerSheet.
SearchablePickerSheet *openSheet(QWidget *window)
{
    auto *sheet = qobject_cast<BottomSheet *>(ModalOverlay::topmost(window));
    return sheet ? qobject_cast<SearchablePickerSheet *>(sheet->content()) : nullptr;
}

// Titles of the rows the filter leaves visible, in the order visibleRows gives them.
QStringList visibleLabels(const SearchablePickerSheet &sheet)
{
    QStringList labels;
    for (const int index : sheet.visibleRows())
        labels << sheet.row(index)->title();
    return labels;
}

} // namespace

// The shared pickers and dialogs, driven through their widgets as a user would.
class PickersAndDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pickerFiltersAsTyped_data();
    void pickerFiltersAsTyped();
    void emptyPickerSaysSoOnlyOnceTyped();
    void pickerReturnsTheTappedItemOrNone();
    void dropdownShowsChoiceAndClearsOnlyWhenOptional();
    void slidingSearchBarExpandsAndFolds_data();
    void slidingSearchBarExpandsAndFolds();
    void confirmDeleteNeedsTheTypedName_data();
    void confirmDeleteNeedsTheTypedName();

private:
    std::unique_ptr<QWidget> m_window;
};

void PickersAndDialogsTest::init()
{
    // A new window per test, waited on until exposed, so focus checks and grabs see a real window.
    m_window = std::make_unique<QWidget>();
    m_window->resize(520, 640);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void PickersAndDialogsTest::cleanup()
{
    m_window.reset();
}

void PickersAndDialogsTest::pickerFiltersAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");

    const QString joao = QStringLiteral("João Silva");
    const QString maria = QStringLiteral("Maria Conceição");
    const QString parafuso = QStringLiteral("Parafuso sextavado");
    const QString semDetalhe = QStringLiteral("Cliente sem detalhe");
    QTest::newRow("nothing-typed") << "" << QStringList{joao, maria, parafuso, semDetalhe};
    // Matching ignores accents and case, so "joao" finds the name written with ã and "CONCEIÇÃO"
    // finds the mixed-case one.
    QTest::newRow("without-accent") << "joao" << QStringList{joao};
    QTest::newRow("upper-case-with-accent") << "CONCEIÇÃO" << QStringList{maria};
    // The detail line is searched too: "cpf" matches only through the document number.
    QTest::newRow("subtitle") << "cpf" << QStringList{maria};
    // "12" is in Maria's document as text; Parafuso's "1.234" holds it only as digits.
    QTest::newRow("two-digits-no-digit-search") << "12" << QStringList{maria};
    // From three digits the search also compares digits only, so "1.234" counts as 1234 and
    // matches "123" beside the document that holds it as text.
    QTest::newRow("three-digits-digit-search") << "123" << QStringList{maria, parafuso};
    // The same phone number, typed with a space instead of the hyphen and without the area code,
    // still matches.
    QTest::newRow("phone-punctuated-differently") << "98765 4321" << QStringList{joao};
    QTest::newRow("spaces-around") << "  maria  " << QStringList{maria};
    // The shared search normaliser reads punctuation such as a comma as a space.
    QTest::newRow("comma-after-a-word") << "silva," << QStringList{joao};
    // A query with no match leaves the list empty and shows the no-result text quoting it.
    QTest::newRow("no-result") << "xyz" << QStringList{};
}

void PickersAndDialogsTest::pickerFiltersAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);

    // The sheet is open as soon as showSearchablePicker returns its task, so openSheet finds it
    // before any event runs.
    QCoro::Task<std::optional<Customer>> picked = showSearchablePicker<Customer>(
        m_window.get(), QStringLiteral("Buscar..."), kCustomers, nameOf, detailOf,
        QStringLiteral("Cliente"));
    SearchablePickerSheet *sheet = openSheet(m_window.get());
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->searchField()->lineEdit()->hasFocus());

    QTest::keyClicks(sheet->searchField()->lineEdit(), typed);
    QCOMPARE(visibleLabels(*sheet), shown);
    // The empty text is blank while rows show and quotes the typed text otherwise, for example
    // Nenhum resultado para "xyz".
    QCOMPARE(sheet->emptyText(),
             shown.isEmpty() ? QStringLiteral("Nenhum resultado para \"%1\".").arg(typed) : QString());
    if (QTest::currentDataTag() == QByteArray("three-digits-digit-search")
        || QTest::currentDataTag() == QByteArray("no-result"))
    {
        QTest::qWait(300); // the label's float animation
        m_window->grab().save(QStringLiteral("/tmp/picker_%1.png").arg(QTest::currentDataTag()));
    }
    // done() closes the overlay without a choice, which lets the task finish before the next row
    // starts.
    ModalOverlay::topmost(m_window.get())->done();
    QTRY_VERIFY(picked.isReady());
}

// With no items at all, nothing is said until the user types; one letter then brings the no-result
// message.
void PickersAndDialogsTest::emptyPickerSaysSoOnlyOnceTyped()
{
    QCoro::Task<std::optional<Customer>> picked = showSearchablePicker<Customer>(
        m_window.get(), QStringLiteral("Buscar..."), {}, nameOf, detailOf, QStringLiteral("Cliente"));
    SearchablePickerSheet *sheet = openSheet(m_window.get());
    QVERIFY(sheet);
    QCOMPARE(sheet->emptyText(), QString());
    QTest::keyClicks(sheet->searchField()->lineEdit(), QStringLiteral("a"));
    QCOMPARE(sheet->emptyText(), QStringLiteral("Nenhum resultado para \"a\"."));
    ModalOverlay::topmost(m_window.get())->done();
    QTRY_VERIFY(picked.isReady());
}

void PickersAndDialogsTest::pickerReturnsTheTappedItemOrNone()
{
    SearchablePickerOptions<Customer> options;
    // Rows whose name starts with M are marked selected, which shows as a trailing widget: row 1
    // has one, row 0 has none.
    options.isSelected = [](const Customer &customer) { return customer.name.startsWith(u'M'); };
    // No backend here: the picture falls back to the placeholder.
    options.imageOf = [](const Customer &customer) {
        return customer.name.startsWith(u'P') ? QStringLiteral("products/missing.jpg") : QString();
    };
    QCoro::Task<std::optional<Customer>> picked = showSearchablePicker<Customer>(
        m_window.get(), QStringLiteral("Buscar..."), kCustomers, nameOf, detailOf,
        QStringLiteral("Cliente"), options);
    SearchablePickerSheet *sheet = openSheet(m_window.get());
    QVERIFY(sheet);
    QVERIFY(sheet->row(1)->trailingWidget());
    QVERIFY(!sheet->row(0)->trailingWidget());
    QTest::qWait(300);
    m_window->grab().save(QStringLiteral("/tmp/picker_selected.png"));
    QTest::keyClicks(sheet->searchField()->lineEdit(), QStringLiteral("para"));
    // After typing "para" only the third item is visible, yet it is still reached as row(2),
    // because rows keep their index in the full list while filtered.
    QTest::mouseClick(sheet->row(2), Qt::LeftButton);
    QTRY_VERIFY(picked.isReady());
    // waitFor on a ready task returns its value at once; the tapped row's item comes back.
    const std::optional<Customer> chosen = QCoro::waitFor(picked);
    QVERIFY(chosen);
    QCOMPARE(chosen->name, QStringLiteral("Parafuso sextavado"));

    QCoro::Task<std::optional<Customer>> closed = showSearchablePicker<Customer>(
        m_window.get(), QStringLiteral("Buscar..."), kCustomers, nameOf, detailOf,
        QStringLiteral("Cliente"));
    sheet = openSheet(m_window.get());
    IconButton *close = nullptr;
    // The close button is found by its tooltip, and the last match wins; tapping it ends the
    // picker with no item.
    for (IconButton *button : sheet->findChildren<IconButton *>()) {
        if (button->toolTip() == QLatin1String("Fechar"))
            close = button;
    }
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(closed.isReady());
    QVERIFY(!QCoro::waitFor(closed));
}

void PickersAndDialogsTest::dropdownShowsChoiceAndClearsOnlyWhenOptional()
{
    // A field with no empty choice is required: it shows Selecionar and never offers clearing.
    auto *required = new SearchableDropdownField(QStringLiteral("Fornecedor"), m_window.get());
    required->setRows(pickerRowsOf<Customer>(kCustomers, nameOf, detailOf));
    required->setGeometry(16, 16, 300, required->sizeHint().height());
    auto *optional = new SearchableDropdownField(QStringLiteral("Cliente"), m_window.get());
    optional->setRows(pickerRowsOf<Customer>(kCustomers, nameOf, detailOf));
    // Setting an empty choice text makes the field optional, and that text is what it shows while
    // nothing is chosen.
    optional->setEmptyChoiceText(QStringLiteral("Sem cliente"));
    optional->setGeometry(16, 100, 300, optional->sizeHint().height());
    required->show();
    optional->show();

    QCOMPARE(required->field()->text(), QStringLiteral("Selecionar"));
    QCOMPARE(optional->field()->text(), QStringLiteral("Sem cliente"));
    QVERIFY(optional->clearButton()->isHidden());

    QSignalSpy chosen(optional, &SearchableDropdownField::chosen);
    QTest::mouseClick(optional->field()->lineEdit(), Qt::LeftButton);
    SearchablePickerSheet *sheet = openSheet(m_window.get());
    QVERIFY(sheet);
    // The sheet is titled with the field's label.
    QStringList texts;
    for (const QLabel *label : sheet->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Cliente")));
    // chosen carries the picked row's index, 1 here. takeFirst removes the record, so the later
    // count sees only new signals.
    QTest::mouseClick(sheet->row(1), Qt::LeftButton);
    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst().at(0).toInt(), 1);
    QCOMPARE(optional->field()->text(), QStringLiteral("Maria Conceição"));
    QVERIFY(!optional->clearButton()->isHidden());

    // Choosing in code on the required field still leaves its clear button hidden.
    required->setCurrentIndex(0);
    QVERIFY(required->clearButton()->isHidden());
    m_window->grab().save(QStringLiteral("/tmp/searchable_dropdowns.png"));

    // Clearing emits chosen with -1 exactly once and puts the empty choice text back.
    QTest::mouseClick(optional->clearButton(), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst().at(0).toInt(), -1);
    QCOMPARE(optional->field()->text(), QStringLiteral("Sem cliente"));
}

void PickersAndDialogsTest::slidingSearchBarExpandsAndFolds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("reported");
    // Each keystroke reports the text so far and folding reports the cleared text, giving a, ab
    // and then an empty string; when nothing was typed, folding reports nothing.
    QTest::newRow("typed-then-folded") << "ab" << QStringList{"a", "ab", ""};
    QTest::newRow("folded-empty-is-silent") << "" << QStringList{};
}

void PickersAndDialogsTest::slidingSearchBarExpandsAndFolds()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, reported);

    auto *bar = new SlidingSearchBar(QStringLiteral("Buscar produto"), m_window.get());
    bar->setGeometry(QRect(QPoint(200, 16), bar->sizeHint()));
    bar->show();
    QStringList texts;
    connect(bar, &SlidingSearchBar::textChanged, this, [&texts](const QString &text) { texts << text; });
    QCOMPARE(bar->searchButton()->toolTip(), QStringLiteral("Buscar"));
    QVERIFY(bar->field()->isHidden());

    // Folded, the bar is exactly as wide as its search button.
    QCOMPARE(bar->width(), bar->searchButton()->width());
    QTest::mouseClick(bar->searchButton(), Qt::LeftButton);
    QVERIFY(bar->isExpanded());
    // An app bar's layout gives it the room it now asks for.
    bar->setGeometry(QRect(QPoint(200, 16), bar->sizeHint()));
    // Once given its expanded size hint, the field is 220 px wide, and the slide lasts 220 ms on
    // an OutCubic curve.
    QCOMPARE(bar->field()->width(), 220);
    auto *animation = bar->findChild<QVariantAnimation *>();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 220);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutCubic);
    QTRY_VERIFY(bar->field()->lineEdit()->hasFocus());
    // Part-way the field is still to the right of where it comes to rest.
    QTest::qWait(60);
    // Sampled 60 ms into the 220 ms slide; the field's x must be greater than where it stops, so
    // it enters from the right.
    const int midWayX = bar->field()->x();
    QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
    QVERIFY2(midWayX > bar->field()->x(), qPrintable(QString::number(midWayX)));
    QTest::keyClicks(bar->field()->lineEdit(), typed);
    QTest::qWait(300);
    m_window->grab(QRect(180, 0, 340, 80)).save(QStringLiteral("/tmp/sliding_search_expanded.png"));

    QCOMPARE(bar->backButton()->toolTip(), QStringLiteral("Fechar busca"));
    // The back button folds the bar. The same animation now runs with InCubic, the text is cleared
    // and focus leaves the field. The field hides only after the animation ends.
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QVERIFY(!bar->isExpanded());
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::InCubic);
    QVERIFY(bar->text().isEmpty());
    QVERIFY(!bar->field()->lineEdit()->hasFocus());
    QVERIFY(!bar->searchButton()->isHidden());
    QTRY_VERIFY(bar->field()->isHidden());
    QCOMPARE(texts, reported);
}

void PickersAndDialogsTest::confirmDeleteNeedsTheTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("confirmed");
    // The typed name matches ignoring case and surrounding spaces, but two spaces inside do not
    // count as one. With the right name, cancelling or pressing Escape still answers false.
    QTest::newRow("lower-case-with-spaces-around") << "  cliente a  " << "excluir" << true << true;
    QTest::newRow("two-spaces-inside") << "Cliente  A" << "excluir" << false << false;
    QTest::newRow("right-name-then-cancel") << "Cliente A" << "cancelar" << true << false;
    QTest::newRow("right-name-then-esc") << "CLIENTE A" << "esc" << true << false;
}

void PickersAndDialogsTest::confirmDeleteNeedsTheTypedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, finish);
    QFETCH(bool, enabled);
    QFETCH(bool, confirmed);

    QCoro::Task<bool> answer = showConfirmDelete(
        m_window.get(), QStringLiteral("Excluir \"Cliente A\"?"),
        QStringLiteral("Vendas já realizadas ficarão com o nome do cliente preservado no histórico. "
                       "Esta ação não pode ser desfeita."),
        QStringLiteral("Cliente A"));
    auto *dialog = qobject_cast<ConfirmDeleteDialog *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(dialog);
    QCOMPARE(dialog->confirmationField()->label(), QStringLiteral("Digite \"Cliente A\" para confirmar"));
    QTRY_VERIFY(dialog->confirmationField()->lineEdit()->hasFocus());
    // Delete starts disabled, before anything is typed.
    QVERIFY(!dialog->deleteButton()->isEnabled());

    QTest::keyClicks(dialog->confirmationField()->lineEdit(), typed);
    QCOMPARE(dialog->deleteButton()->isEnabled(), enabled);
    if (QTest::currentDataTag() == QByteArray("lower-case-with-spaces-around")) {
        QTest::qWait(300); // the label's float animation
        m_window->grab().save(QStringLiteral("/tmp/confirm_delete.png"));
    }

    if (finish == QLatin1String("excluir")) {
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        // A click on the disabled button must leave the answer pending; Escape then closes the
        // dialog and the answer is false.
        if (!enabled) {
            QVERIFY(!answer.isReady());
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    } else if (finish == QLatin1String("cancelar")) {
        MaterialButton *cancel = nullptr;
        // Cancel is found by its text, and the last match wins.
        for (MaterialButton *button : dialog->findChildren<MaterialButton *>()) {
            if (button->text() == QLatin1String("Cancelar"))
                cancel = button;
        }
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QTRY_VERIFY(answer.isReady());
    // The answer is true only after a click on the enabled delete button.
    QCOMPARE(QCoro::waitFor(answer), confirmed);
}

VENDIMO_UI_TEST_MAIN(PickersAndDialogsTest)
#include "pickers_and_dialogs_test.moc"
