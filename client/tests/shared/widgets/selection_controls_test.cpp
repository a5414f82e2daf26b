/*
 * Drives the shared selection widgets with simulated clicks and key presses, then checks their
 * selected index, checked states and the `currentChanged` or `toggled` signals they emit. Each
 * test builds its widget on its own and shows it whenever mouse input needs real geometry. It
 * attaches a QSignalSpy only after the initial selection is set, so the expected counts cover just
 * the later changes. Two helpers let tests hit a segment by position and run the rail and the
 * bottom bar through one data-driven test.
 */
#include "shared/widgets/badge.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/radio_button.h"
#include "shared/widgets/radio_list.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/navigation_bar.h"
#include "shared/widgets/navigation_rail.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/tab_bar.h"
#include "shared/widgets/ui_test_main.h"

#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace {

// Assumes the segments share the width equally. For example, a width of 300 with 3 segments gives
// 100 each, so index 2 maps to (250, height/2); integer division keeps the point inside its
// segment.
QPoint segmentCentre(const SegmentedButton &button, int index)
{
    const int width = button.width() / button.count();
    return {index * width + width / 2, button.height() / 2};
}

// Any kind other than "rail" builds a bottom bar. All four destinations share the "home" icon and
// differ only by label.
std::unique_ptr<NavigationView> makeNavigation(const QString &kind)
{
    std::unique_ptr<NavigationView> view;
    if (kind == QLatin1String("rail"))
        view = std::make_unique<NavigationRail>();
    else
        view = std::make_unique<NavigationBar>();
    for (const char *label : {"Início", "Produtos", "Estoque", "Mais"})
        view->addDestination(QStringLiteral("home"), QString::fromUtf8(label));
    // Grows the view to at least 400x400 so every item has on-screen room for the clicks the tests
    // send.
    view->resize(view->sizeHint().expandedTo(QSize(400, 400)));
    return view;
}

} // namespace

class SelectionControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void segmentedButtonSignalsOnlyRealChanges();
    void segmentedButtonArrowKeysSkipDisabledSegments();
    void tabBarSelectsByClickAndArrows();
    void navigationSignalsTheSelectedDestination_data();
    void navigationSignalsTheSelectedDestination();
    void navigationBadgeShowsItsText();
    void chipRowSelection_data();
    void chipRowSelection();
    void badgeShowsTextOverTheAnchorCorner_data();
    void badgeShowsTextOverTheAnchorCorner();
    void labelledControlsToggleFromTheWholeRow_data();
    void labelledControlsToggleFromTheWholeRow();
    void radioListKeepsOneChoice();
};

void SelectionControlsTest::segmentedButtonSignalsOnlyRealChanges()
{
    SegmentedButton button;
    for (const char *text : {"Dia", "Semana", "Mês"})
        button.addSegment(QString::fromUtf8(text));
    button.setCurrentIndex(0);
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy changed(&button, &SegmentedButton::currentChanged);

    // The second click lands on the segment that is already selected and must not signal. Setting
    // index 2 in code just after must not signal either, leaving exactly one change.
    QTest::mouseClick(&button, Qt::LeftButton, {}, segmentCentre(button, 2));
    QTest::mouseClick(&button, Qt::LeftButton, {}, segmentCentre(button, 2));
    button.setCurrentIndex(2);
    // A press on one segment released over another selects nothing.
    QTest::mousePress(&button, Qt::LeftButton, {}, segmentCentre(button, 0));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, segmentCentre(button, 1));

    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    QCOMPARE(button.currentIndex(), 2);
}

// Never shown: key clicks are sent straight to the widget, so no geometry is needed.
void SelectionControlsTest::segmentedButtonArrowKeysSkipDisabledSegments()
{
    SegmentedButton button;
    for (const char *text : {"A", "B", "C"})
        button.addSegment(QString::fromLatin1(text));
    button.setSegmentEnabled(1, false);
    button.setCurrentIndex(0);
    QSignalSpy changed(&button, &SegmentedButton::currentChanged);

    // Right from 0 passes over disabled segment 1 to 2. A second Right at the last segment stays
    // put instead of wrapping. Left from 2 passes over 1 back to 0, so only two changes are
    // signalled.
    QTest::keyClick(&button, Qt::Key_Right);
    QCOMPARE(button.currentIndex(), 2);
    QTest::keyClick(&button, Qt::Key_Right);
    QCOMPARE(button.currentIndex(), 2);
    QTest::keyClick(&button, Qt::Key_Left);
    QCOMPARE(button.currentIndex(), 0);
    QCOMPARE(changed.count(), 2);
}

void SelectionControlsTest::tabBarSelectsByClickAndArrows()
{
    TabBar tabs;
    tabs.addTab(QStringLiteral("Entradas"), QStringLiteral("input"));
    tabs.addTab(QStringLiteral("Saídas"), QStringLiteral("output"));
    tabs.addTab(QStringLiteral("Ajustes"), QStringLiteral("tune"));
    // A bar always shows one tab: the first until another is chosen.
    QCOMPARE(tabs.currentIndex(), 0);
    tabs.resize(360, tabs.sizeHint().height());
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QSignalSpy changed(&tabs, &TabBar::currentChanged);
    // Assumes three tabs share the 360 px width equally, 120 each; index 1 maps to x = 180.
    const auto centre = [&tabs](int index) { return QPoint(index * 120 + 60, tabs.height() / 2); };

    QTest::mouseClick(&tabs, Qt::LeftButton, {}, centre(1));
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, centre(1));
    // A press on one tab released over another selects nothing.
    QTest::mousePress(&tabs, Qt::LeftButton, {}, centre(2));
    QTest::mouseRelease(&tabs, Qt::LeftButton, {}, centre(0));
    QCOMPARE(tabs.currentIndex(), 1);
    // From tab 1 the first Right moves to 2; the second is at the last tab and changes nothing.
    QTest::keyClick(&tabs, Qt::Key_Right);
    QTest::keyClick(&tabs, Qt::Key_Right);
    QCOMPARE(tabs.currentIndex(), 2);
    // An out-of-range index is ignored: the current tab stays 2 and no signal is added.
    tabs.setCurrentIndex(5);
    QCOMPARE(tabs.currentIndex(), 2);

    // The two changes are the click on tab 1 and the first Right. Repeated clicks, the split press
    // and release, and the ignored index add none.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).first().toInt(), 1);
    QCOMPARE(changed.at(1).first().toInt(), 2);
}

void SelectionControlsTest::navigationSignalsTheSelectedDestination_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("rail") << QStringLiteral("rail");
    QTest::newRow("bottom bar") << QStringLiteral("bar");
}

void SelectionControlsTest::navigationSignalsTheSelectedDestination()
{
    QFETCH(QString, kind);
    std::unique_ptr<NavigationView> view = makeNavigation(kind);
    view->setCurrentIndex(0);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QSignalSpy changed(view.get(), &NavigationView::currentChanged);

    // With no position given, the click lands at the item's centre. Clicking item 2 twice, then
    // setting 1 twice, yields one signal for each distinct change.
    QTest::mouseClick(view->item(2), Qt::LeftButton);
    QTest::mouseClick(view->item(2), Qt::LeftButton);
    view->setCurrentIndex(1);
    view->setCurrentIndex(1);

    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).first().toInt(), 2);
    QCOMPARE(changed.at(1).first().toInt(), 1);
    // The checked state of the items follows the current index, so the previously chosen item is
    // unchecked.
    QVERIFY(view->item(1)->isChecked());
    QVERIFY(!view->item(2)->isChecked());

    // Rebuilding the destinations (a permission or the width changed) is not a user choice.
    view->clearDestinations();
    // Clearing leaves no selection. The whole clear, add and select sequence may add only one
    // signal to the two counted above.
    QCOMPARE(view->currentIndex(), -1);
    view->addDestination(QStringLiteral("home"), QStringLiteral("Início"));
    view->setCurrentIndex(0);
    QCOMPARE(changed.count(), 3);
}

void SelectionControlsTest::navigationBadgeShowsItsText()
{
    std::unique_ptr<NavigationView> view = makeNavigation(QStringLiteral("bar"));
    view->setBadgeText(1, QStringLiteral("9+"));
    QCOMPARE(view->item(1)->badgeText(), QStringLiteral("9+"));

    // The badge is drawn in the error colour above the icon's top-right corner.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    NavigationItem *item = view->item(1);
    // Comparing grabs of the item with and without text shows that the badge is painted within the
    // item's own pixels. Clearing the text must change the picture.
    const QImage withBadge = item->grab().toImage();
    view->setBadgeText(1, QString());
    const QImage without = item->grab().toImage();
    QVERIFY(withBadge != without);
}

void SelectionControlsTest::chipRowSelection_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<int>("changes");
    // Exclusive mode: clicking 0 then 2 leaves only 2 checked and signals twice. Clicking the
    // selected chip again keeps it checked and adds no signal.
    QTest::newRow("exclusive picks one") << true << QList<int>{0, 2} << QList<bool>{false, false, true} << 2;
    QTest::newRow("exclusive keeps the selected one") << true << QList<int>{1, 1}
                                                      << QList<bool>{false, true, false} << 1;
    // Independent mode: clicking 0, 2, then 0 again toggles 0 back off and leaves only 2 checked.
    // No `currentChanged` is emitted in this mode.
    QTest::newRow("independent toggles") << false << QList<int>{0, 2, 0}
                                         << QList<bool>{false, false, true} << 0;
}

void SelectionControlsTest::chipRowSelection()
{
    QFETCH(bool, exclusive);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<bool>, checked);
    QFETCH(int, changes);

    ChipRow row;
    row.setExclusive(exclusive);
    for (const char *text : {"Hoje", "7 dias", "30 dias"})
        row.addChip(QString::fromLatin1(text));
    row.resize(400, 60);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QSignalSpy changed(&row, &ChipRow::currentChanged);

    for (int index : clicks)
        QTest::mouseClick(row.chip(index), Qt::LeftButton);

    for (int i = 0; i < row.count(); ++i)
        QCOMPARE(row.chip(i)->isChecked(), checked.at(i));
    QCOMPARE(changed.count(), changes);
    // An exclusive row reports the position of its single checked chip. A non-exclusive row always
    // reports -1. `indexOf` returns a `qsizetype`, hence the cast.
    QCOMPARE(row.currentIndex(), exclusive ? static_cast<int>(checked.indexOf(true)) : -1);
}

void SelectionControlsTest::badgeShowsTextOverTheAnchorCorner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    // Empty text must hide the badge; any text shows it.
    QTest::newRow("none") << QString() << false;
    QTest::newRow("one digit") << QStringLiteral("9") << true;
    QTest::newRow("capped") << QStringLiteral("9+") << true;
}

void SelectionControlsTest::badgeShowsTextOverTheAnchorCorner()
{
    QFETCH(QString, text);
    QFETCH(bool, visible);

    IconButton bell(QStringLiteral("notifications"));
    bell.resize(40, 40);
    auto *badge = new Badge(&bell);
    badge->setText(text);
    bell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bell));

    QCOMPARE(badge->isVisible(), visible);
    QCOMPARE(badge->text(), text);
    if (!visible)
        return;
    QVERIFY(badge->width() >= 16 && badge->height() >= 16);
    // `QRect::topRight()` uses `right()`, which is x + width - 1, hence the extra -1. On the 40 px
    // button the corner must sit at (33, 6), 6 px in from the right and top.
    QCOMPARE(badge->geometry().topRight(), QPoint(bell.width() - 6 - 1, 6));
    // It follows the anchor when it is resized.
    bell.resize(56, 56);
    // Only the anchor is resized: the badge repositions itself to (49, 6) without the test moving
    // it.
    QCOMPARE(badge->geometry().topRight(), QPoint(56 - 6 - 1, 6));
}

void SelectionControlsTest::labelledControlsToggleFromTheWholeRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("enabled");
    // Six rows: each kind once enabled and once disabled, named for example "radio disabled".
    for (const char *kind : {"switch", "check box", "radio"}) {
        QTest::addRow("%s", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s disabled", kind) << QString::fromLatin1(kind) << false;
    }
}

void SelectionControlsTest::labelledControlsToggleFromTheWholeRow()
{
    QFETCH(QString, kind);
    QFETCH(bool, enabled);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QAbstractButton *control = nullptr;
    if (kind == QLatin1String("switch"))
        control = new MaterialSwitch(QStringLiteral("Criar conta a pagar"), &window);
    else if (kind == QLatin1String("check box"))
        control = new CheckBox(QStringLiteral("Manter logado"), &window);
    else
        control = new RadioButton(QStringLiteral("À vista"), &window);
    layout->addWidget(control);
    // A radio button is only ever alone in its group of siblings by mistake.
    if (kind == QLatin1String("radio"))
        layout->addWidget(new RadioButton(QStringLiteral("A prazo"), &window));
    control->setEnabled(enabled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy toggled(control, &QAbstractButton::toggled);

    // The far end of the row is the label for a check box or a radio button and the switch
    // itself for a switch; the other end is the opposite. Both toggle it.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() - 3, control->height() / 2));
    QCOMPARE(control->isChecked(), enabled);
    // The radio is not clicked at the near end. Only the switch and the check box are expected to
    // uncheck from there.
    if (kind != QLatin1String("radio")) {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, control->height() / 2));
        QCOMPARE(control->isChecked(), false);
    }
    // An enabled radio toggles once and the other kinds twice; a disabled control never toggles.
    QCOMPARE(toggled.count(), enabled ? (kind == QLatin1String("radio") ? 1 : 2) : 0);

    control->setFocus(Qt::TabFocusReason);
    // After the clicks, an enabled switch or check box is unchecked and Space checks it, while an
    // enabled radio stays checked. A disabled control stays unchecked. So the expected state
    // equals `enabled` in every case.
    QTest::keyClick(control, Qt::Key_Space);
    QCOMPARE(control->isChecked(), enabled);
}

void SelectionControlsTest::radioListKeepsOneChoice()
{
    RadioList list;
    for (const char *text : {"À vista", "A prazo", "Parcelado"})
        list.addOption(QString::fromUtf8(text));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // A new list starts with nothing chosen.
    QCOMPARE(list.currentIndex(), -1);
    QSignalSpy changed(&list, &RadioList::currentChanged);

    QTest::mouseClick(list.option(1), Qt::LeftButton);
    // A second click on the chosen option adds no signal.
    QTest::mouseClick(list.option(1), Qt::LeftButton);
    QCOMPARE(list.currentIndex(), 1);
    // The arrow keys move the choice along the list.
    list.option(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list.option(1), Qt::Key_Down);
    QCOMPARE(list.currentIndex(), 2);
    QVERIFY(!list.option(1)->isChecked());
    // Setting -1 in code clears the choice, so all options end unchecked.
    list.setCurrentIndex(0);
    list.setCurrentIndex(-1);

    QCOMPARE(list.currentIndex(), -1);
    for (int i = 0; i < list.count(); ++i)
        QVERIFY(!list.option(i)->isChecked());
    // The four signals are the click to 1, Down to 2, set to 0, and set to -1.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.last().first().toInt(), -1);
}

VENDIMO_UI_TEST_MAIN(SelectionControlsTest)
#include "selection_controls_test.moc"
