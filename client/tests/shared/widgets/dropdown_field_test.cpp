/*
 * Checks the dropdown field inside a real, shown window. It covers choosing from its popup menu by
 * mouse or keys, stepping the choice with arrow keys while the menu stays closed, where the menu
 * panel opens relative to the field, and the placeholder shown while nothing is chosen. init
 * builds and activates a fresh 480×600 window before every test and cleanup deletes it, so each
 * field made by addField is that window's child and dies with it.
 */
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

class DropdownFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuChoiceBecomesTheValue_data();
    void menuChoiceBecomesTheValue();
    void arrowKeysChangeTheChoiceWithoutTheMenu();
    void menuOpensUnderTheFieldOrAboveWithoutRoom_data();
    void menuOpensUnderTheFieldOrAboveWithoutRoom();
    void emptyTextShowsUntilSomethingIsChosen();

private:
    DropdownField *addField(int top);

    std::unique_ptr<QWidget> m_window;
};

void DropdownFieldTest::init()
{
    // The window must be active, not just shown, so that focus and key clicks reach the field; the
    // test fails here otherwise.
    m_window = std::make_unique<QWidget>();
    m_window->resize(480, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void DropdownFieldTest::cleanup()
{
    // Deleting the window also deletes every field and menu the test made under it, so each test
    // starts from nothing.
    m_window.reset();
}

DropdownField *DropdownFieldTest::addField(int top)
{
    // Parented to the window, so cleanup owns the field; callers get a raw pointer they never
    // delete.
    auto *field = new DropdownField(QStringLiteral("Unidade"), m_window.get());
    // Each item's data is the text inside the parentheses: "Quilograma (kg)".section('(', 1) gives
    // "kg)" and chopped(1) gives "kg", so index 1 holds "kg" and index 3 holds "cx".
    for (const char *unit : {"Unidade (un)", "Quilograma (kg)", "Litro (l)", "Caixa (cx)"})
        field->addItem(QString::fromUtf8(unit),
                       QString::fromUtf8(unit).section(u'(', 1).chopped(1));
    // Width 300 at x 24, height from the field's own size hint; only the top varies, which the
    // menu-position test uses to leave or remove room below.
    field->setGeometry(24, top, 300, field->sizeHint().height());
    field->show();
    return field;
}

void DropdownFieldTest::menuChoiceBecomesTheValue_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    // Rows expecting 2 pick a different item; rows expecting 1 keep or dismiss, so the choice set
    // before opening must survive.
    QTest::newRow("click a row") << QStringLiteral("click") << 2;
    QTest::newRow("arrows and enter") << QStringLiteral("keys") << 2;
    QTest::newRow("click the current row") << QStringLiteral("click-current") << 1;
    QTest::newRow("escape") << QStringLiteral("esc") << 1;
    QTest::newRow("click elsewhere") << QStringLiteral("outside") << 1;
}

void DropdownFieldTest::menuChoiceBecomesTheValue()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    DropdownField *field = addField(24);
    field->setCurrentIndex(1);
    QSignalSpy changed(field, &DropdownField::currentChanged);
    QSignalSpy activated(field, &DropdownField::activated);

    // Clicking inside the field's text area opens the menu.
    QTest::mouseClick(field->field(), Qt::LeftButton, {}, QPoint(40, 36));
    QVERIFY(field->isMenuOpen());
    // A guarded pointer, because the menu is expected to delete itself after closing; the later
    // isNull check waits for that.
    QPointer<PopupMenu> menu = field->menu();
    QCOMPARE(menu->count(), 4);
    // The menu opens with the current row checked, and focus reaches that row, possibly only after
    // events run.
    QVERIFY(menu->item(1)->isChecked());
    QTRY_VERIFY(menu->item(1)->hasFocus());

    if (how == QLatin1String("click"))
        QTest::mouseClick(menu->item(2), Qt::LeftButton);
    else if (how == QLatin1String("click-current"))
        QTest::mouseClick(menu->item(1), Qt::LeftButton);
    else if (how == QLatin1String("keys")) {
        QTest::keyClick(menu->item(1), Qt::Key_Down);
        QVERIFY(menu->item(2)->hasFocus());
        QTest::keyClick(menu->item(2), Qt::Key_Return);
    } else if (how == QLatin1String("esc"))
        QTest::keyClick(menu->item(1), Qt::Key_Escape);
    else
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(460, 580));

    QVERIFY(!field->isMenuOpen());
    QTRY_VERIFY(menu.isNull());
    QCOMPARE(field->currentIndex(), expected);
    QCOMPARE(field->field()->text(), field->itemText(expected));
    // Re-picking the current row or dismissing emits neither signal; a new pick emits each exactly
    // once.
    QCOMPARE(changed.count(), expected == 1 ? 0 : 1);
    QCOMPARE(activated.count(), expected == 1 ? 0 : 1);
    QCOMPARE(field->currentData(), field->itemData(expected));
}

void DropdownFieldTest::arrowKeysChangeTheChoiceWithoutTheMenu()
{
    DropdownField *field = addField(24);
    QSignalSpy activated(field, &DropdownField::activated);
    // Focusing the field must pass focus to its inner line edit, which then receives the keys.
    field->setFocus(Qt::TabFocusReason);
    QLineEdit *editor = field->field()->lineEdit();
    QVERIFY(editor->hasFocus());

    // From no choice, Down, Down, Up steps −1 → 0 → 1 → 0.
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Up);
    QCOMPARE(field->currentIndex(), 0);
    // Six Downs from 0 reach 3 after three presses and then stop at the last item; activated
    // counts 3 earlier plus these 3, so presses that change nothing emit nothing.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(field->currentIndex(), 3);
    QCOMPARE(activated.count(), 6);
    QVERIFY(!field->isMenuOpen());
    // Typing never edits the shown choice.
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QCOMPARE(field->field()->text(), QStringLiteral("Caixa (cx)"));

    // Space opens the menu, unlike the arrows.
    QTest::keyClick(editor, Qt::Key_Space);
    QVERIFY(field->isMenuOpen());
}

void DropdownFieldTest::menuOpensUnderTheFieldOrAboveWithoutRoom_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("below");
    // At top 24 there is room below; at 520 in the 600 px window there is less than the 208 px
    // panel needs, so it must open above.
    QTest::newRow("room below") << 24 << true;
    QTest::newRow("at the bottom") << 520 << false;
}

void DropdownFieldTest::menuOpensUnderTheFieldOrAboveWithoutRoom()
{
    QFETCH(int, top);
    QFETCH(bool, below);
    DropdownField *field = addField(top);
    field->openMenu();
    PopupMenu *menu = field->menu();
    QVERIFY(menu);

    // The outline is in the text field's coordinates; mapping the field's origin into the window
    // puts it in the frame the panel's geometry is compared in.
    const QRect outline = field->field()->outlineGeometry().translated(
        field->field()->mapTo(m_window.get(), QPoint()));
    const QRect panel = menu->panel()->geometry();
    QCOMPARE(panel.left(), outline.left());
    QCOMPARE(panel.width(), outline.width());
    // Four rows of 48 px plus 16 px gives 208.
    QCOMPARE(panel.height(), 4 * 48 + 16);
    if (below)
        QVERIFY(panel.top() > outline.bottom() && panel.top() - outline.bottom() <= 4);
    else
        QVERIFY(panel.bottom() < outline.top() && outline.top() - panel.bottom() <= 4);
    QVERIFY(m_window->rect().contains(panel));
    // Closes the menu before cleanup deletes the window.
    menu->done();
}

void DropdownFieldTest::emptyTextShowsUntilSomethingIsChosen()
{
    DropdownField *field = addField(24);
    // With no choice and no empty text the field shows nothing and its label does not float.
    QCOMPARE(field->field()->text(), QString());
    QVERIFY(!field->field()->isLabelFloating());

    field->setEmptyText(QStringLiteral("Selecionar"));
    QCOMPARE(field->field()->text(), QStringLiteral("Selecionar"));
    // The placeholder is only shown; currentText stays empty.
    QCOMPARE(field->currentText(), QString());
    field->setCurrentIndex(3);
    QCOMPARE(field->field()->text(), QStringLiteral("Caixa (cx)"));
    QCOMPARE(field->currentData(), QVariant(QStringLiteral("cx")));
    // findData matches the extracted "kg", at index 1.
    QCOMPARE(field->findData(QStringLiteral("kg")), 1);
    // Index −1 means no choice and brings the placeholder back.
    field->setCurrentIndex(-1);
    QCOMPARE(field->field()->text(), QStringLiteral("Selecionar"));
    // With no items left, openMenu must leave the menu closed.
    field->clear();
    QVERIFY(!field->isMenuOpen());
    field->openMenu();
    QVERIFY(!field->isMenuOpen());
}

VENDIMO_UI_TEST_MAIN(DropdownFieldTest)
#include "dropdown_field_test.moc"
