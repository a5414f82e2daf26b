/*
 * Tests ItemList together with its ListItemModel, ListItemDelegate and ThumbnailCache. The cases
 * cover bulk replace and append on the model, the data roles of one record, paging requests at the
 * end of the scroll, keyboard movement and activation, per-row action buttons, keeping the current
 * row across a reload, forwarding typing to a search buddy, thumbnail loading, and the Rows, Empty
 * and Loading states. Rows come from product(n), whose id is n and whose texts are derived from n,
 * so expected values follow from row numbers. ManualSource records thumbnail requests and answers
 * only when told, and the pixel helpers check painting by sampling the viewport.
 */
#include "app/theme/app_colors.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/thumbnail_cache.h"
#include "shared/widgets/thumbnail_source.h"
#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(ItemList::State)
Q_DECLARE_METATYPE(ItemList::Activation)

namespace {

// Answers only when the test says so, and remembers every request.
class ManualSource : public ThumbnailSource
{
public:
    // Only records the path; nothing loads until answer is called.
    void request(const QString &path) override { requests << path; }
    void answer(const QString &path, const QColor &colour)
    {
        // A 30×20 solid image, deliberately not square, so a 40×40 result later shows the cache
        // sized it itself.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(colour);
        // Emits loaded even for paths never requested, which lets a test send an unasked answer.
        emit loaded(path, image);
    }

    QStringList requests;
};

ListItem product(int number, const QString &picture = {})
{
    // Ids are plain numbers here; tests that need string ids overwrite them.
    ListItem item;
    item.id = number;
    item.title = QStringLiteral("Produto %1").arg(number);
    // The number is zero-padded to six digits: 7 gives "Código 000007"; the trailing text for 7 is
    // "R$ 7,90".
    item.subtitle = QStringLiteral("Código %1").arg(number, 6, 10, QLatin1Char('0'));
    item.trailingText = QStringLiteral("R$ %1,90").arg(number);
    item.iconName = QStringLiteral("inventory_2");
    item.picturePath = picture;
    return item;
}

// Ids run from first to first + count − 1, so products(3, 10'000) gives 10000, 10001 and 10002.
std::vector<ListItem> products(int count, int first = 0)
{
    std::vector<ListItem> items;
    items.reserve(static_cast<size_t>(count));
    for (int number = first; number < first + count; ++number)
        items.push_back(product(number));
    return items;
}

// Types text as a keyboard layout does, accented letters included (QTest knows only ASCII keys).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar character : text) {
        // Key_unknown with the character as text, so the receiver must act on the event's text,
        // not its key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(widget, &release);
    }
}

bool near(const QColor &a, const QColor &b)
{
    // Each colour channel may differ by at most 11; alpha is ignored.
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12
           && qAbs(a.blue() - b.blue()) < 12;
}

// The middle of the leading picture of `row`, in the viewport.
QPoint pictureCentre(const ItemList &list, int row)
{
    const QRect rect = list.view()->visualRect(list.model()->index(row));
    // Assumes the picture starts 16 px into the row; a leading size of 40 puts the centre at the
    // row's left + 36.
    return {rect.left() + 16 + list.delegate()->leadingSize() / 2, rect.center().y()};
}

QColor pixelAt(const ItemList &list, const QPoint &point)
{
    // Grabs the viewport, so the point must be in viewport coordinates.
    return list.view()->viewport()->grab().toImage().pixelColor(point);
}

} // namespace

// The shared long list: its model, keyboard, search buddy, pictures and states.
class ItemListTest : public QObject
{
    Q_OBJECT

private slots:
    void replaceResetsAndAppendInsertsAtTheEnd();
    void rolesExposeTheRecord_data();
    void rolesExposeTheRecord();
    void moreIsRequestedOnceUntilRowsArrive();
    void keysMoveTheCurrentRow_data();
    void keysMoveTheCurrentRow();
    void activationEmitsTheRowsId_data();
    void activationEmitsTheRowsId();
    void actionButtonsTakeTheirClicks();
    void currentRowSurvivesAReplace();
    void typingInTheListTypesInTheBuddy_data();
    void typingInTheListTypesInTheBuddy();
    void downInTheBuddyReturnsToTheList();
    void thumbnailIsRequestedOnceAndPaintedWhenItArrives();
    void failedThumbnailIsNotAskedAgain();
    void stateFollowsLoadingAndRows_data();
    void stateFollowsLoadingAndRows();
    void emptyStateOffersItsAction();
    void rowsHaveAccessibleNames();
    void renderPictures();
};

void ItemListTest::replaceResetsAndAppendInsertsAtTheEnd()
{
    ListItemModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // A bulk replace is one reset with no insertion signals.
    model.setItems(products(10'000));
    QCOMPARE(model.rowCount(), 10'000);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(inserted.count(), 0);

    model.appendItems(products(3, 10'000));
    QCOMPARE(model.rowCount(), 10'003);
    QCOMPARE(inserted.count(), 1);
    // The insertion signal reports first row 10000 and last row 10002, the three appended rows.
    QCOMPARE(inserted.at(0).at(1).toInt(), 10'000);
    QCOMPARE(inserted.at(0).at(2).toInt(), 10'002);
    QCOMPARE(model.item(10'002).title, QStringLiteral("Produto 10002"));
    // rowOf looks up by id; an id not present, here a string, gives −1.
    QCOMPARE(model.rowOf(10'001), 10'001);
    QCOMPARE(model.rowOf(QStringLiteral("nenhum")), -1);

    // An empty page appends nothing: a view must not see an insertion of no rows.
    model.appendItems({});
    QCOMPARE(inserted.count(), 1);

    // A second replace resets again and drops the appended rows.
    model.setItems(products(2));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.item(1).id, QVariant(1));
    QCOMPARE(reset.count(), 2);
}

void ItemListTest::rolesExposeTheRecord_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    ListItem item = product(7, QStringLiteral("products/7.jpg"));
    // The chip label joins the accessible text after the title, subtitle and trailing text,
    // separated by ", ".
    item.chips = {{QStringLiteral("Estoque baixo"), ListTone::Error}};
    QTest::newRow("title") << int(Qt::DisplayRole) << QVariant(QStringLiteral("Produto 7"));
    QTest::newRow("id") << int(ListItemModel::IdRole) << QVariant(7);
    QTest::newRow("subtitle") << int(ListItemModel::SubtitleRole)
                              << QVariant(QStringLiteral("Código 000007"));
    QTest::newRow("trailing") << int(ListItemModel::TrailingTextRole)
                              << QVariant(QStringLiteral("R$ 7,90"));
    QTest::newRow("picture") << int(ListItemModel::PicturePathRole)
                             << QVariant(QStringLiteral("products/7.jpg"));
    QTest::newRow("accessible") << int(Qt::AccessibleTextRole)
                                << QVariant(QStringLiteral(
                                       "Produto 7, Código 000007, R$ 7,90, Estoque baixo"));
    // A role the model does not provide yields an invalid QVariant.
    QTest::newRow("unknown") << int(Qt::DecorationRole) << QVariant();
}

void ItemListTest::rolesExposeTheRecord()
{
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ListItem item = product(7, QStringLiteral("products/7.jpg"));
    item.chips = {{QStringLiteral("Estoque baixo"), ListTone::Error}};
    ListItemModel model;
    // The tested record sits at row 1, after another, so a lookup that ignored the row would fail.
    model.setItems({product(1), item});

    QCOMPARE(model.data(model.index(1), role), expected);
    // ItemRole returns the whole record, chips and picture path included.
    const ListItem whole = model.data(model.index(1), ListItemModel::ItemRole).value<ListItem>();
    QCOMPARE(whole.chips, item.chips);
    QCOMPARE(whole.picturePath, item.picturePath);
    // Row 2 is past the two rows, so every role must be invalid there.
    QVERIFY(!model.data(model.index(2), role).isValid());
}

void ItemListTest::moreIsRequestedOnceUntilRowsArrive()
{
    ItemList list;
    list.resize(400, 300);
    ListItemModel *model = list.model();
    QSignalSpy more(model, &ListItemModel::moreRequested);
    // Set before the rows arrive, so the first reach of the end already asks.
    model->setHasMore(true);
    list.setItems(products(20));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Reaching the end asks for the next page, and asks again only once it has arrived.
    QScrollBar *bar = list.view()->verticalScrollBar();
    const auto scrollToEnd = [bar] {
        // New rows reach the scroll range after the view's delayed layout.
        QTest::qWait(20);
        // Jumping to 0 first makes the move to the maximum a real change even when already at the
        // end.
        bar->setValue(0);
        bar->setValue(bar->maximum());
    };
    scrollToEnd();
    QTRY_COMPARE(more.count(), 1);
    // Reaching the end again before the requested rows arrive must not ask twice.
    scrollToEnd();
    QTest::qWait(50);
    QCOMPARE(more.count(), 1);

    list.appendItems(products(20, 20));
    scrollToEnd();
    QTRY_COMPARE(more.count(), 2);

    // With no more pages, further scrolling asks nothing.
    model->setHasMore(false);
    list.appendItems(products(5, 40));
    scrollToEnd();
    QTest::qWait(50);
    QCOMPARE(more.count(), 2);
}

void ItemListTest::keysMoveTheCurrentRow_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("expected");
    // A page is what the viewport shows: 360 px of 72 px rows.
    QTest::newRow("down") << 3 << Qt::Key_Down << 4;
    QTest::newRow("up") << 3 << Qt::Key_Up << 2;
    QTest::newRow("up at the top stays") << 0 << Qt::Key_Up << 0;
    QTest::newRow("down at the end stays") << 99 << Qt::Key_Down << 99;
    QTest::newRow("home") << 50 << Qt::Key_Home << 0;
    QTest::newRow("end") << 2 << Qt::Key_End << 99;
    // Page steps come from the viewport height, five rows here, so 0 → 5 and 50 → 45.
    QTest::newRow("page down") << 0 << Qt::Key_PageDown << 5;
    QTest::newRow("page up") << 50 << Qt::Key_PageUp << 45;
}

void ItemListTest::keysMoveTheCurrentRow()
{
    QFETCH(int, start);
    QFETCH(Qt::Key, key);
    QFETCH(int, expected);

    ItemList list;
    list.setItems(products(100));
    // The list is exactly five rows high.
    list.resize(400, 5 * list.delegate()->rowHeight());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // setCurrentId reports whether the id was found; with products() the id equals the row.
    QVERIFY(list.setCurrentId(start));
    QSignalSpy current(&list, &ItemList::currentChanged);

    QTest::keyClick(list.view(), key);

    QVERIFY2(qAbs(list.view()->currentIndex().row() - expected) <= 1,
             qPrintable(QString::number(list.view()->currentIndex().row())));
    // Page keys may land one row off, so only the other keys need an exact row.
    if (key != Qt::Key_PageDown && key != Qt::Key_PageUp)
        QCOMPARE(list.view()->currentIndex().row(), expected);
    QCOMPARE(list.currentId(), QVariant(list.view()->currentIndex().row()));
    // currentChanged fires only when the row moves; a key pressed at an edge leaves it silent.
    QCOMPARE(current.count(), start == expected ? 0 : 1);
    // The row the keyboard lands on is selected and shown.
    QVERIFY(list.view()->selectionModel()->isSelected(list.view()->currentIndex()));
    QVERIFY(list.view()->viewport()->rect().contains(
        list.view()->visualRect(list.view()->currentIndex())));
}

void ItemListTest::activationEmitsTheRowsId_data()
{
    QTest::addColumn<ItemList::Activation>("activation");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("activates");
    using A = ItemList::Activation;
    // Enter and Return activate in either mode; a single click activates only a SingleClick list.
    QTest::newRow("enter") << A::DoubleClick << QStringLiteral("enter") << true;
    QTest::newRow("return") << A::SingleClick << QStringLiteral("return") << true;
    QTest::newRow("double click") << A::DoubleClick << QStringLiteral("double") << true;
    QTest::newRow("click, double-click list") << A::DoubleClick << QStringLiteral("click") << false;
    QTest::newRow("click, single-click list") << A::SingleClick << QStringLiteral("click") << true;
}

void ItemListTest::activationEmitsTheRowsId()
{
    QFETCH(ItemList::Activation, activation);
    QFETCH(QString, gesture);
    QFETCH(bool, activates);

    ItemList list;
    list.setActivation(activation);
    std::vector<ListItem> items = products(10);
    // A string id, so the signal is seen to carry the record's id rather than its row number.
    items[2].id = QStringLiteral("5b1f0c7e-uuid");
    list.setItems(std::move(items));
    list.resize(400, 600);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy activated(&list, &ItemList::activated);

    QWidget *viewport = list.view()->viewport();
    const QPoint point = list.view()->visualRect(list.model()->index(2)).center();
    if (gesture == QLatin1String("click")) {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    } else if (gesture == QLatin1String("double")) {
        // A double click arrives after the first press and release, as from a real mouse.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
    } else {
        // The keyboard cases first make row 2 current through its string id.
        list.setCurrentId(QStringLiteral("5b1f0c7e-uuid"));
        list.view()->setFocus();
        QTest::keyClick(list.view(),
                        gesture == QLatin1String("enter") ? Qt::Key_Enter : Qt::Key_Return);
    }

    QCOMPARE(activated.count(), activates ? 1 : 0);
    if (activates)
        QCOMPARE(activated.at(0).at(0), QVariant(QStringLiteral("5b1f0c7e-uuid")));
}

void ItemListTest::actionButtonsTakeTheirClicks()
{
    ItemList list;
    list.setActivation(ItemList::Activation::SingleClick);
    std::vector<ListItem> items = products(5);
    const QList<ListAction> actions{
        {QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")},
        {QStringLiteral("status"), QStringLiteral("visibility_off"), QStringLiteral("Inativar")},
        {QStringLiteral("delete"), QStringLiteral("delete"), QStringLiteral("Excluir")},
    };
    items[1].actions = actions;
    list.setItems(std::move(items));
    list.resize(400, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy activated(&list, &ItemList::activated);
    QSignalSpy triggered(&list, &ItemList::actionTriggered);
    QWidget *viewport = list.view()->viewport();
    const QRect row = list.view()->visualRect(list.model()->index(1));

    // Each button answers with its own key, the last one at the row's end; the row is not
    // activated under them.
    for (int i = 0; i < actions.size(); ++i) {
        // actionRect is pure geometry from the row, button count and index, so the test computes
        // button positions the same way the delegate does.
        const QRect button = ListItemDelegate::actionRect(row, actions.size(), i);
        QVERIFY(row.contains(button));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, button.center());
        QCOMPARE(triggered.count(), i + 1);
        // The signal carries the row number, 1, and the button's key.
        QCOMPARE(triggered.last().at(0), QVariant(1));
        QCOMPARE(triggered.last().at(1).toString(), actions.at(i).key);
    }
    QCOMPARE(activated.count(), 0);
    // The last button ends 8 px inside the row's right edge.
    QCOMPARE(ListItemDelegate::actionRect(row, actions.size(), 2).right(), row.right() - 8);

    // The rest of the row still activates it, and a row without actions has none to press.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(row.left() + 120, row.center().y()));
    QCOMPARE(activated.count(), 1);
    const QRect plain = list.view()->visualRect(list.model()->index(2));
    // Where a lone button would sit on row 2, which has none; the click must activate that row
    // instead.
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      ListItemDelegate::actionRect(plain, 1, 0).center());
    QCOMPARE(activated.count(), 2);
    QCOMPARE(triggered.count(), actions.size());
}

void ItemListTest::currentRowSurvivesAReplace()
{
    ItemList list;
    list.setItems(products(50));
    QVERIFY(list.setCurrentId(30));
    // The reloaded page has rows before the current one now, so its row number moved.
    list.setItems(products(60, -10));
    QCOMPARE(list.currentId(), QVariant(30));
    QCOMPARE(list.view()->currentIndex().row(), 40);
    // Ids 100 to 104 do not include 30, so the current row is dropped.
    list.setItems(products(5, 100));
    QVERIFY(!list.currentId().isValid());
}

void ItemListTest::typingInTheListTypesInTheBuddy_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("buddyFocused");
    QTest::newRow("letters") << QString() << QStringLiteral("arroz") << Qt::Key_unknown
                             << Qt::KeyboardModifiers() << QStringLiteral("arroz") << true;
    // The prefilled text is fully selected (see selectAll below), yet typing is expected to
    // append: "feij" plus "ão" gives "feijão".
    QTest::newRow("appends to a selected search")
        << QStringLiteral("feij") << QStringLiteral("ão") << Qt::Key_unknown
        << Qt::KeyboardModifiers() << QStringLiteral("feijão") << true;
    QTest::newRow("space and digits")
        << QStringLiteral("leite") << QStringLiteral(" 1") << Qt::Key_unknown
        << Qt::KeyboardModifiers() << QStringLiteral("leite 1") << true;
    QTest::newRow("backspace corrects")
        << QStringLiteral("arroz") << QString() << Qt::Key_Backspace << Qt::KeyboardModifiers()
        << QStringLiteral("arro") << true;
    // Shortcuts and navigation keys stay in the list and leave the buddy's text and focus alone.
    QTest::newRow("shortcut stays in the list")
        << QStringLiteral("arroz") << QString() << Qt::Key_A
        << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringLiteral("arroz") << false;
    QTest::newRow("navigation stays in the list")
        << QStringLiteral("arroz") << QString() << Qt::Key_Down << Qt::KeyboardModifiers()
        << QStringLiteral("arroz") << false;
}

void ItemListTest::typingInTheListTypesInTheBuddy()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, after);
    QFETCH(bool, buddyFocused);

    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *search = new QLineEdit(before);
    auto *list = new ItemList;
    layout->addWidget(search);
    layout->addWidget(list);
    list->setSearchBuddy(search);
    std::vector<ListItem> items = products(20);
    // A row whose title starts with the typed text, which Qt's own keyboard search would pick.
    items[9].title = QStringLiteral("arroz integral");
    list->setItems(std::move(items));
    page.resize(400, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The selection is made before typing, to check that forwarded text does not replace it.
    search->selectAll();
    QVERIFY(list->setCurrentId(3));
    list->view()->setFocus();
    QSignalSpy edited(search, &QLineEdit::textEdited);

    if (key != Qt::Key_unknown)
        QTest::keyClick(list->view(), key, modifiers);
    else
        typeText(list->view(), typed);

    QCOMPARE(search->text(), after);
    QCOMPARE(search->hasFocus(), buddyFocused);
    // The page filters on what the person types, so the field must see it as typing.
    QCOMPARE(edited.isEmpty(), before == after);
    // Typing moves focus to the buddy but keeps row 3 current, instead of jumping to "arroz
    // integral".
    if (buddyFocused)
        QCOMPARE(list->currentId(), QVariant(3));
}

void ItemListTest::downInTheBuddyReturnsToTheList()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *search = new QLineEdit;
    auto *list = new ItemList;
    layout->addWidget(search);
    layout->addWidget(list);
    list->setSearchBuddy(search);
    list->setItems(products(5));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    search->setFocus();

    // Down in the buddy gives focus to the list and makes the first row, id 0, current.
    QTest::keyClick(search, Qt::Key_Down);
    QVERIFY(list->view()->hasFocus());
    QCOMPARE(list->currentId(), QVariant(0));
    QTest::keyClick(list->view(), Qt::Key_Down);
    QCOMPARE(list->currentId(), QVariant(1));

    // With nothing to choose, Down is the field's own business.
    list->setItems({});
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Down);
    QVERIFY(search->hasFocus());
}

void ItemListTest::thumbnailIsRequestedOnceAndPaintedWhenItArrives()
{
    ManualSource source;
    ItemList list;
    list.setThumbnailSource(&source);
    // Two rows share a picture; the third has none.
    list.setItems({product(0, QStringLiteral("products/a.jpg")),
                   product(1, QStringLiteral("products/b.jpg")),
                   product(2, QStringLiteral("products/a.jpg")), product(3)});
    list.resize(400, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Requests go out when rows are painted, hence the wait; each path is asked once, in row
    // order.
    QTRY_COMPARE(source.requests.size(), 2);
    QCOMPARE(source.requests,
             QStringList({QStringLiteral("products/a.jpg"), QStringLiteral("products/b.jpg")}));

    // Until it arrives the row shows its icon on the placeholder shape.
    QVERIFY(!near(pixelAt(list, pictureCentre(list, 0)), Qt::red));
    // One answer paints both rows that share the path, and only them.
    source.answer(QStringLiteral("products/a.jpg"), Qt::red);
    QTRY_VERIFY(near(pixelAt(list, pictureCentre(list, 0)), Qt::red));
    QVERIFY(near(pixelAt(list, pictureCentre(list, 2)), Qt::red));
    QVERIFY(!near(pixelAt(list, pictureCentre(list, 1)), Qt::red));

    // Painting again (hover, scrolling, a repaint) reads the cache, not the source.
    list.view()->viewport()->repaint();
    list.view()->scrollToBottom();
    list.view()->scrollToTop();
    QTest::qWait(20);
    QCOMPARE(source.requests.size(), 2);
    const QPixmap cached = list.thumbnails()->thumbnail(QStringLiteral("products/a.jpg"), 40);
    // Asked for size 40, the cache returns 40×40 even though the source image was 30×20.
    QCOMPARE(cached.size(), QSize(40, 40));

    // An answer for a path nobody asked for is ignored.
    source.answer(QStringLiteral("products/z.jpg"), Qt::blue);
    QVERIFY(list.thumbnails()->thumbnail(QStringLiteral("products/z.jpg"), 40).isNull());
    // The lookup itself asked the source for z.jpg, so an unasked answer does not fill the cache.
    QCOMPARE(source.requests.last(), QStringLiteral("products/z.jpg"));
}

void ItemListTest::failedThumbnailIsNotAskedAgain()
{
    ManualSource source;
    ThumbnailCache cache;
    cache.setSource(&source);
    QSignalSpy changed(&cache, &ThumbnailCache::thumbnailChanged);

    // The first lookup asks the source and returns a null pixmap.
    QVERIFY(cache.thumbnail(QStringLiteral("products/gone.jpg"), 40).isNull());
    // A failure notifies once and marks the path, so later lookups stay null without asking again.
    emit source.failed(QStringLiteral("products/gone.jpg"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(cache.hasFailed(QStringLiteral("products/gone.jpg")));
    QVERIFY(cache.thumbnail(QStringLiteral("products/gone.jpg"), 40).isNull());
    QCOMPARE(source.requests.size(), 1);

    // After a clear (a photo was replaced) the path is asked for again.
    cache.clear();
    QVERIFY(cache.thumbnail(QStringLiteral("products/gone.jpg"), 40).isNull());
    QCOMPARE(source.requests.size(), 2);
}

void ItemListTest::stateFollowsLoadingAndRows_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<int>("rows");
    QTest::addColumn<ItemList::State>("state");
    QTest::newRow("rows") << false << 3 << ItemList::State::Rows;
    QTest::newRow("empty") << false << 0 << ItemList::State::Empty;
    QTest::newRow("loading, no rows yet") << true << 0 << ItemList::State::Loading;
    // Loading wins over rows already shown.
    QTest::newRow("loading again") << true << 3 << ItemList::State::Loading;
}

void ItemListTest::stateFollowsLoadingAndRows()
{
    QFETCH(bool, loading);
    QFETCH(int, rows);
    QFETCH(ItemList::State, state);

    ItemList list;
    list.resize(400, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Start from the opposite state, so each switch is seen.
    list.setLoading(!loading);
    // Starts with the opposite row count, 2 items when 0 are wanted and none otherwise, so the
    // final setItems is a real change.
    list.setItems(products(rows == 0 ? 2 : 0));
    list.setItems(products(rows));
    list.setLoading(loading);

    QCOMPARE(list.state(), state);
    // The view is visible only in the Rows state.
    QCOMPARE(list.view()->isVisible(), state == ItemList::State::Rows);
    const QString message = QStringLiteral("Nenhum produto cadastrado.");
    // Set after the state is reached; its message label must be visible only in the Empty state.
    list.setEmptyState(QStringLiteral("inventory_2"), message);
    bool messageShown = false;
    for (const QLabel *label : list.findChildren<QLabel *>())
        messageShown = messageShown || (label->isVisible() && label->text() == message);
    QCOMPARE(messageShown, state == ItemList::State::Empty);

    // Rows removed one page at a time empty the list as well.
    if (!loading && rows > 0) {
        // Replacing with no rows empties the list, and appending one row brings back Rows.
        list.setItems({});
        QCOMPARE(list.state(), ItemList::State::Empty);
        list.appendItems(products(1));
        QCOMPARE(list.state(), ItemList::State::Rows);
    }
}

void ItemListTest::emptyStateOffersItsAction()
{
    ItemList list;
    list.resize(400, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The empty-state button stays hidden until a label is given.
    QVERIFY(!list.emptyAction()->isVisible());
    QSignalSpy action(&list, &ItemList::emptyActionTriggered);

    list.setEmptyState(QStringLiteral("person_add"), QStringLiteral("Nenhum cliente."),
                       QStringLiteral("Cadastrar cliente"));
    QVERIFY(list.emptyAction()->isVisible());
    QCOMPARE(list.emptyAction()->text(), QStringLiteral("Cadastrar cliente"));
    QTest::mouseClick(list.emptyAction(), Qt::LeftButton);
    QCOMPARE(action.count(), 1);

    // The two-argument form gives no button and hides the previous one.
    list.setEmptyState(QStringLiteral("search_off"), QStringLiteral("Nada encontrado."));
    QVERIFY(!list.emptyAction()->isVisible());
    QCOMPARE(list.emptyMessage(), QStringLiteral("Nada encontrado."));
}

void ItemListTest::rowsHaveAccessibleNames()
{
    ItemList list;
    ListItem sale = product(1);
    sale.title = QStringLiteral("Venda nº 1024");
    sale.subtitle = QStringLiteral("Maria Souza · 12/03/2025");
    sale.trailingText = QStringLiteral("R$ 58,40");
    sale.chips = {{QStringLiteral("Cancelada"), ListTone::Error}};
    list.setItems({product(0), sale});
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Names come from the view's accessible children and are joined with newlines for the failure
    // message.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list.view());
    QVERIFY(view);
    QString names;
    for (int i = 0; i < view->childCount(); ++i)
        names += view->child(i)->text(QAccessible::Name) + QLatin1Char('\n');
    // Same pattern as AccessibleTextRole: title, subtitle, trailing text and chip, joined by ", ".
    QVERIFY2(names.contains(
                 QStringLiteral("Venda nº 1024, Maria Souza · 12/03/2025, R$ 58,40, Cancelada")),
             qPrintable(names));
}

void ItemListTest::renderPictures()
{
    ManualSource source;
    ItemList list;
    list.setThumbnailSource(&source);
    ListItem rice = product(1, QStringLiteral("products/rice.jpg"));
    rice.title = QStringLiteral("Arroz tipo 1 — 5 kg, pacote econômico com nome muito comprido");
    rice.chips = {{QStringLiteral("Estoque baixo"), ListTone::Error},
                  {QStringLiteral("Promoção"), ListTone::Tertiary}};
    ListItem maria = product(2, QStringLiteral("customers/maria.jpg"));
    maria.title = QStringLiteral("Maria Aparecida Souza");
    maria.subtitle = QStringLiteral("(11) 98765-4321");
    maria.pictureShape = ListItem::PictureShape::Circle;
    maria.trailingText = QStringLiteral("- R$ 120,00");
    maria.trailingTone = ListTone::Error;
    ListItem plain = product(3);
    plain.chips = {{QStringLiteral("Inativo"), ListTone::Neutral}};
    plain.trailingText.clear();
    list.setItems({rice, maria, plain, product(4), product(5)});
    // A larger leading size than the default, so the pictures are rendered at 56.
    list.delegate()->setLeadingSize(56);
    list.resize(560, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Answered after the window is exposed, so the requests already exist.
    source.answer(QStringLiteral("products/rice.jpg"), QColor(0xe0a040));
    source.answer(QStringLiteral("customers/maria.jpg"), QColor(0x4070c0));
    list.setCurrentId(4);
    // The pointer below the rows, so no row shows the hover layer.
    QTest::mouseMove(list.view()->viewport(), QPoint(5, 395));
    QVERIFY(testsupport::saveRender(&list, QStringLiteral("item_list_rows")));
    // The same list is rendered again, first empty with an action and then loading.
    list.setItems({});
    list.setEmptyState(QStringLiteral("inventory_2"), QStringLiteral("Nenhum produto cadastrado."),
                       QStringLiteral("Cadastrar produto"));
    QVERIFY(testsupport::saveRender(&list, QStringLiteral("item_list_empty")));
    list.setLoading(true);
    QVERIFY(testsupport::saveRender(&list, QStringLiteral("item_list_loading")));
}

VENDIMO_UI_TEST_MAIN(ItemListTest)
#include "item_list_test.moc"
