#include "shared/widgets/pix_qr_view.h"
#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString examplePayload = QStringLiteral(
    "00020126580014BR.GOV.BCB.PIX013600000000-0000-4000-8000-000000000000520400005303986540510.50"
    "5802BR5912LOJA EXEMPLO6009SAO PAULO62070503***63041829");
const QString openAmountPayload
    = QStringLiteral("00020126360014BR.GOV.BCB.PIX0114+5511987654321520400005303986"
                     "5802BR59006009SAO PAULO62070503***63046DC4");

QImage picture(PixQrView &view)
{
    view.resize(view.sizeHint());
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The square the dark modules cover.
QRect darkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

// The QR card a customer's banking app reads from the screen: it must scan back to exactly the
// payload, with sharp modules and a quiet zone the reader can find.
class PixQrViewTest : public QObject
{
    Q_OBJECT

private slots:
    void scansBackToThePayload_data();
    void scansBackToThePayload();
    void modulesAreCrispAndClearOfTheEdges_data();
    void modulesAreCrispAndClearOfTheEdges();
    void usesLevelLAndTheSmallestVersion();
    void anUnencodablePayloadLeavesTheCardEmpty();
    void renderPictures();
};

void PixQrViewTest::scansBackToThePayload_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("side");
    QTest::newRow("sale form") << examplePayload << 200;
    QTest::newRow("sale detail") << examplePayload << 240;
    QTest::newRow("open amount") << openAmountPayload << 240;
}

void PixQrViewTest::scansBackToThePayload()
{
    QFETCH(QString, payload);
    QFETCH(int, side);
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (reader.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");

    PixQrView view(payload, side);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString file = directory.filePath(QStringLiteral("pix.png"));
    QVERIFY(picture(view).save(file));

    QProcess zbar;
    zbar.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    QVERIFY(zbar.waitForFinished(30'000));
    QCOMPARE(zbar.exitCode(), 0);
    QString scanned = QString::fromUtf8(zbar.readAllStandardOutput());
    // zbarimg ends each symbol with a line break.
    if (scanned.endsWith(QLatin1Char('\n')))
        scanned.chop(1);
    QCOMPARE(scanned, payload);
}

void PixQrViewTest::modulesAreCrispAndClearOfTheEdges_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("side");
    QTest::newRow("200") << examplePayload << 200;
    QTest::newRow("240") << examplePayload << 240;
    // A short text makes a small symbol, whose large modules would eat the quiet zone.
    QTest::newRow("small symbol") << QStringLiteral("PIX") << 200;
}

void PixQrViewTest::modulesAreCrispAndClearOfTheEdges()
{
    QFETCH(QString, payload);
    QFETCH(int, side);
    PixQrView view(payload, side);
    const int card = side + 2 * PixQrView::cardMargin;
    QCOMPARE(view.sizeHint(), QSize(card, card));
    const QImage image = picture(view);

    const int module = view.moduleSize();
    QVERIFY(module >= 1);
    const QRect dark = darkBounds(image);
    QCOMPARE(dark.width(), module * view.moduleCount());
    QCOMPARE(dark.height(), dark.width());
    // Centred, inside the code's own quiet margin, and four modules of white from the card's
    // edge as the QR standard asks.
    const int inset = PixQrView::cardMargin + PixQrView::quietMargin;
    QVERIFY2(dark.left() >= inset && dark.top() >= inset, qPrintable(QString::number(dark.left())));
    QVERIFY(dark.right() < card - inset && dark.bottom() < card - inset);
    QVERIFY(dark.left() >= 4 * module);
    QVERIFY(qAbs(dark.left() - (card - 1 - dark.right())) <= 1);

    // Pure black and white over the whole code: no smoothed module edges for a camera to guess.
    for (int y = PixQrView::cardMargin; y < card - PixQrView::cardMargin; ++y) {
        for (int x = PixQrView::cardMargin; x < card - PixQrView::cardMargin; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255))
                QFAIL(qPrintable(QStringLiteral("grey pixel at %1,%2").arg(x).arg(y)));
        }
    }
}

void PixQrViewTest::usesLevelLAndTheSmallestVersion()
{
    // The example's digit and upper-case runs, encoded in their compact modes, fit version 5
    // (37 modules) at level L; level M would need version 6, bytes alone version 7.
    PixQrView example(examplePayload, 200);
    QCOMPARE(example.moduleCount(), 37);
    PixQrView tiny(QStringLiteral("PIX"), 200);
    QCOMPARE(tiny.moduleCount(), 21);

    // A new payload is drawn at once, at the same side.
    tiny.setPayload(examplePayload);
    QCOMPARE(tiny.moduleCount(), 37);
    tiny.setSide(240);
    QCOMPARE(tiny.sizeHint(), QSize(256, 256));
}

void PixQrViewTest::anUnencodablePayloadLeavesTheCardEmpty()
{
    // Over 2953 bytes no QR version holds the text.
    for (const QString &payload : {QString(), QString(3000, QLatin1Char('a'))}) {
        PixQrView view(payload, 200);
        QCOMPARE(view.moduleCount(), 0);
        const QImage image = picture(view);
        QVERIFY(darkBounds(image).isNull());
        QCOMPARE(image.pixel(108, 108), qRgb(255, 255, 255));
    }
}

void PixQrViewTest::renderPictures()
{
    QWidget page;
    page.setAutoFillBackground(true);
    auto *view = new PixQrView(examplePayload, 240, &page);
    view->move(24, 24);
    page.resize(304, 304);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(testsupport::saveRender(&page, QStringLiteral("pix_qr_view")));
}

VENDIMO_UI_TEST_MAIN(PixQrViewTest)

#include "pix_qr_view_test.moc"
