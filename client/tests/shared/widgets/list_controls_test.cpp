/*
 * Qt tests for list rows, the page bar under paged lists and the linear progress bar, driven by
 * simulated mouse and key input, widget grabs and signal spies. Data-driven cases pair each
 * `_data` method, which fills named columns, with a test method that fetches one row per run.
 * Colours are read from grabbed images, and the page text is searched among the visible child
 * labels. The page bar's and the rows' texts are compared verbatim, so a change to their wording
 * or format fails these tests.
 */
#include "app/theme/app_colors.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/linear_progress.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/page_bar.h"
#include "shared/widgets/ui_test_main.h"

#include <QLabel>
#include <QSignalSpy>

namespace {

// Compares only red, green and blue, each within 11 either way, and ignores alpha, so antialiased
// or blended edges still match; e.g. (100,50,0) is near 0x6E3C00 (110,60,0) but not near 0x703C00
// (112,60,0).
bool near(const QColor &a, QRgb b)
{
    const QColor c(b);
    return qAbs(a.red() - c.red()) < 12 && qAbs(a.green() - c.green()) < 12
           && qAbs(a.blue() - c.blue()) < 12;
}

} // namespace

// Rows of lists, the bar under paged lists and the linear progress bar.
class ListControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void pageBarShowsThePageAndItsLimits_data();
    void pageBarShowsThePageAndItsLimits();
    void rowClicksOnlyWhenClickableAndEnabled_data();
    void rowClicksOnlyWhenClickableAndEnabled();
    void rowHeightFollowsItsContent_data();
    void rowHeightFollowsItsContent();
    void rowPictureIsCutToItsShape_data();
    void rowPictureIsCutToItsShape();
    void linearProgressFillsItsFraction();
};

void ListControlsTest::pageBarShowsThePageAndItsLimits_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("single page") << 0 << 1 << QStringLiteral("1 de 1 página") << false << false;
    QTest::newRow("first of three") << 0 << 3 << QStringLiteral("1 de 3 páginas") << false << true;
    QTest::newRow("middle") << 1 << 3 << QStringLiteral("2 de 3 páginas") << true << true;
    QTest::newRow("last") << 9 << 10 << QStringLiteral("10 de 10 páginas") << true << false;
    // A page beyond the last one is expected to show as the last page, with only the previous
    // button enabled.
    QTest::newRow("past the end") << 7 << 3 << QStringLiteral("3 de 3 páginas") << true << false;
    // With no rows at all the bar still expects "1 de 1 página", the same as a single page.
    QTest::newRow("no rows") << 0 << 0 << QStringLiteral("1 de 1 página") << false << false;
}

void ListControlsTest::pageBarShowsThePageAndItsLimits()
{
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(bool, previous);
    QFETCH(bool, next);

    PageBar bar;
    bar.setPage(page, count);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The spies start after the bar is shown, so they count only the clicks made below.
    QSignalSpy back(&bar, &PageBar::previousRequested);
    QSignalSpy forward(&bar, &PageBar::nextRequested);

    QCOMPARE(bar.pageText(), text);
    bool shown = false;
    // Matching a visible child label, not just pageText(), proves the text is actually on screen.
    for (const QLabel *label : bar.findChildren<QLabel *>())
        shown = shown || (label->isVisible() && label->text() == text);
    QVERIFY(shown);
    QCOMPARE(bar.previousButton()->isEnabled(), previous);
    QCOMPARE(bar.nextButton()->isEnabled(), next);
    QCOMPARE(bar.previousButton()->toolTip(), QStringLiteral("Página anterior"));
    QCOMPARE(bar.nextButton()->toolTip(), QStringLiteral("Próxima página"));
    // Both buttons are clicked in every case; a disabled button emits nothing, so each spy's count
    // equals its enabled flag.
    QTest::mouseClick(bar.previousButton(), Qt::LeftButton);
    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    QCOMPARE(back.count(), previous ? 1 : 0);
    QCOMPARE(forward.count(), next ? 1 : 0);

    QVERIFY(!bar.isCapped());
    // The capped note is expected to be off by default and to show in a visible label once set.
    bar.setCapped(true);
    QVERIFY(bar.isCapped());
    bool note = false;
    for (const QLabel *label : bar.findChildren<QLabel *>())
        note = note
               || (label->isVisible()
                   && label->text()
                          == QStringLiteral("Mais de 300 registros — use o filtro Período para ver "
                                            "os mais antigos."));
    QVERIFY(note);
}

void ListControlsTest::rowClicksOnlyWhenClickableAndEnabled_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    // Two clicks come from the plain mouse click and the Return key; the press released outside
    // the row adds none.
    QTest::newRow("clickable") << true << true << 2;
    QTest::newRow("plain") << false << true << 0;
    QTest::newRow("disabled") << true << false << 0;
}

void ListControlsTest::rowClicksOnlyWhenClickableAndEnabled()
{
    QFETCH(bool, clickable);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    ListRow row(QStringLiteral("Maria"), QStringLiteral("(11) 98765-4321"));
    row.setClickable(clickable);
    row.setEnabled(enabled);
    // Sizing the row to its hint height keeps the default click point, its centre, inside the
    // content.
    row.resize(360, row.sizeHint().height());
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QSignalSpy clicked(&row, &ListRow::clicked);

    QTest::mouseClick(&row, Qt::LeftButton);
    // A press that leaves the row is no click.
    QTest::mousePress(&row, Qt::LeftButton);
    // The release at (-20,-20) falls outside the row's bounds.
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(-20, -20));
    row.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&row, Qt::Key_Return);

    QCOMPARE(clicked.count(), clicks);
}

void ListControlsTest::rowHeightFollowsItsContent_data()
{
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<int>("pictureSize");
    QTest::addColumn<bool>("dense");
    QTest::addColumn<int>("height");
    // Expected heights: 56 for a single line, 72 when a subtitle or a 56-pixel picture is added,
    // and 64 when the row is dense.
    QTest::newRow("one line") << QString() << 0 << false << 56;
    QTest::newRow("two lines") << QStringLiteral("5 kg") << 40 << false << 72;
    QTest::newRow("photo") << QString() << 56 << false << 72;
    QTest::newRow("dense two lines") << QStringLiteral("5 kg") << 36 << true << 64;
}

void ListControlsTest::rowHeightFollowsItsContent()
{
    QFETCH(QString, subtitle);
    QFETCH(int, pictureSize);
    QFETCH(bool, dense);
    QFETCH(int, height);

    ListRow row(QStringLiteral("Arroz"), subtitle);
    // A size of 0 means the row gets no leading picture.
    if (pictureSize > 0)
        row.setLeadingPicture(QPixmap(8, 8), ListRow::PictureShape::Rounded, pictureSize);
    row.setDense(dense);
    QCOMPARE(row.sizeHint().height(), height);
}

void ListControlsTest::rowPictureIsCutToItsShape_data()
{
    QTest::addColumn<ListRow::PictureShape>("shape");
    QTest::addColumn<bool>("cornerPainted");
    // Neither shape paints the corner of its 40-pixel square, so cornerPainted is false in both
    // rows.
    QTest::newRow("circle") << ListRow::PictureShape::Circle << false;
    QTest::newRow("rounded") << ListRow::PictureShape::Rounded << false;
}

void ListControlsTest::rowPictureIsCutToItsShape()
{
    QFETCH(ListRow::PictureShape, shape);
    QFETCH(bool, cornerPainted);

    // A wide picture: covering the square keeps its middle, where it is red.
    QPixmap picture(120, 40);
    picture.fill(Qt::blue);
    {
        QPainter painter(&picture);
        // Red covers columns 40 to 79 of the 120: the middle 40 columns, which is exactly what a
        // 40-pixel square keeps when cropped to the centre.
        painter.fillRect(40, 0, 40, 40, Qt::red);
    }
    ListRow row(QStringLiteral("Arroz"));
    row.setLeadingPicture(picture, shape, 40, 12);
    row.resize(300, 56);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    const QImage image = row.grab().toImage();
    // The test takes the picture's left edge at x 16; a 40-pixel picture centres at x 36, and the
    // 56-pixel row centres at y 28.
    const QPoint centre(16 + 20, 28);
    QCOMPARE(image.pixelColor(centre), QColor(Qt::red));
    // (17, 9) lies one pixel inside the top-left corner of the square spanning y 8 to 47, which a
    // circle or a rounded corner cuts away.
    QCOMPARE(image.pixelColor(16 + 1, 28 - 19) == QColor(Qt::red), cornerPainted);
    // Five pixels in from the left edge would be blue if the picture were squeezed instead of
    // cropped.
    QVERIFY(image.pixelColor(16 + 5, 28) != QColor(Qt::blue));
}

void ListControlsTest::linearProgressFillsItsFraction()
{
    LinearProgress bar;
    bar.resize(200, 4);
    // A value of 0.5 on a 200-pixel bar fills about the first 100 pixels, so x 50 lies in the fill
    // and x 150 in the track.
    bar.setValue(0.5);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(!bar.isAnimating());
    const QImage half = bar.grab().toImage();
    QVERIFY(near(half.pixelColor(50, 2), AppColors::primary));
    QVERIFY(near(half.pixelColor(150, 2), AppColors::secondaryContainer));
    // The stop dot marks the end of the track in the indicator's colour.
    QVERIFY(near(half.pixelColor(198, 2), AppColors::primary));

    // No value makes the bar indeterminate, which animates while shown and stops once hidden.
    bar.setValue(std::nullopt);
    QVERIFY(bar.isAnimating());
    bar.hide();
    QVERIFY(!bar.isAnimating());
}

VENDIMO_UI_TEST_MAIN(ListControlsTest)
#include "list_controls_test.moc"
