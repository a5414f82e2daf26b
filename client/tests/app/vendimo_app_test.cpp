/*
 * Checks the application window's frame: its title and locale, the global navigator and route
 * observer, and the chain of gates around the access gate, whose first content is the splash. The
 * pixel tests grab rendered widgets and compare sample points against the brand or splash picture
 * painted in cover mode at the same size, using coverOf and the tolerance helper near. BrandFrame
 * rebuilds the background, navigator and page stack without the gates, so each page from makePage
 * is checked on its own. Each data row gives a page a window size and an empty rectangle where the
 * picture must show. renderPictures saves renders of several pages.
 */
#include "app/app_assets.h"
#include "app/theme/app_colors.h"
#include "app/updates/update_blocked_page.h"
#include "app/updates/update_gate.h"
#include "app/updates/web_update_gate.h"
#include "app/vendimo_app.h"
#include "app/widgets/brand_background.h"
#include "app/widgets/cover_pixmap.h"
#include "app/widgets/splash_page.h"
#include "features/auth/auth_gate.h"
#include "features/auth/maintenance_blocked_page.h"
#include "features/auth/session_error_page.h"
#include "features/shell/main_shell.h"
#include "features/shell/placeholder_page.h"
#include "shared/navigation/app_navigation.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/route_observer.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

// Compares only the red, green and blue channels, ignoring alpha, each within the tolerance. For
// example (100,100,100) against (106,94,100) passes at the default 6, while a red of 107 fails.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The asset as the window must show it: covering an area of `size`.
QImage coverOf(const QString &asset, const QSize &size)
{
    // Uses the same premultiplied format the grabbed screenshots are converted to, so pixelColor
    // reads from both images can be compared.
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&expected);
    CoverPixmap picture(AppAssets::pixmap(asset));
    picture.paint(painter, expected.rect());
    return expected;
}

// Pages the tests put under the brand frame. ShellWide and ShellNarrow build the same shell and
// differ only in the size the data rows give them.
enum class RealPage {
    Placeholder,
    Maintenance,
    SessionError,
    UpdateBlocked,
    ShellWide,
    ShellNarrow
};

// Returns a new page with no parent, which the caller hands to a BrandFrame's navigator. The empty
// lambdas fill the callback arguments, and the shown tests never press these pages' buttons. The
// nullptr after the switch is reached only for a value outside the enum.
QWidget *makePage(RealPage page)
{
    switch (page) {
    case RealPage::Placeholder:
        return new PlaceholderPage(QStringLiteral("Produtos"));
    case RealPage::Maintenance:
        return new MaintenanceBlockedPage(QString(), [] {});
    case RealPage::SessionError:
        return new SessionErrorPage(
            AppFailure(QStringLiteral("Sem conexão com a internet."),
                       QStringLiteral("ERR_OFFLINE")),
            [] {}, [] {});
    case RealPage::UpdateBlocked:
        return new UpdateBlockedPage(QStringLiteral("https://example.com/v.exe"));
    case RealPage::ShellWide:
    case RealPage::ShellNarrow: {
        auto *shell = new MainShell(ShellAccess{});
        shell->setPendingCount(3);
        return shell;
    }
    }
    return nullptr;
}

// The window's frame without its gates: the brand picture, the navigator, `page` on top.
struct BrandFrame
{
    // Assembles the chain first and only then resizes and shows it, so the first layout and paint
    // already include the page.
    BrandFrame(QWidget *page, QSize size)
    {
        background.setChild(navigator);
        navigator->setFirstPage(page);
        background.resize(size);
        background.show();
    }

    BrandBackground background;
    Navigator *navigator = new Navigator;
};

} // namespace

// Registers RealPage with the meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(RealPage)

// The window's frame: title, language, navigator, brand pictures and the gate chain.
class VendimoAppTest : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsTheGateChainOnTheSplash();
    void brandBackgroundShowsBehindPagesUnderADarkDesktop();
    void swappingTheGateContentKeepsPushedPages();
    void splashPageCentresTheProgressAndMessage();
    void realPagesLetTheBrandBackgroundThrough_data();
    void realPagesLetTheBrandBackgroundThrough();
    void renderPictures();
};

void VendimoAppTest::windowShowsTheGateChainOnTheSplash()
{
    VendimoApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Vendimo"));
    // Building the window sets the default locale, so a plain QLocale() already reads as Brazilian
    // Portuguese.
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    // The window registers itself, its navigator and its route observer in these globals, so they
    // refer to this instance while it exists.
    QCOMPARE(VendimoApp::instance(), &window);
    QCOMPARE(AppNavigation::navigator(), window.navigator());
    QCOMPARE(AppNavigation::routeObserver(), window.routeObserver());

    // UpdateGate → WebUpdateGate → AuthGate, each showing the next unchanged.
    auto *update = qobject_cast<UpdateGate *>(window.navigator()->firstPage());
    QVERIFY(update);
    auto *web = qobject_cast<WebUpdateGate *>(update->child());
    QVERIFY(web);
    QCOMPARE(web->child(), window.authGate());
    // The access gate fills the whole of the web gate, so the gates add no margins.
    QCOMPARE(window.authGate()->geometry(), web->rect());
    QVERIFY(window.authGate()->isVisible());

    auto *splash = qobject_cast<SplashPage *>(window.authGate()->content());
    QVERIFY(splash);
    QCOMPARE(splash->message(), QStringLiteral("Verificando..."));
    QVERIFY(splash->isVisible());
    // The splash matches the window size exactly, which holds only if none of the four layers
    // insets its child.
    QCOMPARE(splash->size(), window.size());
}

void VendimoAppTest::brandBackgroundShowsBehindPagesUnderADarkDesktop()
{
    QPalette dark;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(group, QPalette::WindowText, Qt::white);
        dark.setColor(group, QPalette::Base, QColor(0x10, 0x10, 0x10));
    }
    // The dark palette is set before the window is built, to show that the window replaces the
    // desktop Window colour with AppColors::surface.
    QApplication::setPalette(dark);

    VendimoApp window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(QApplication::palette().color(QPalette::Window).rgb(), AppColors::surface);

    // A page without a background of its own lets the brand picture through.
    window.navigator()->push(new QWidget);
    const QImage shown
        = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = coverOf(AppAssets::brandBackground, shown.size());
    // The points are near three corners and at the centre of the 900x600 window; (880, 580) lies
    // 20 px inside the bottom-right corner.
    for (const QPoint &point :
         {QPoint(10, 10), QPoint(450, 300), QPoint(880, 580), QPoint(60, 560)}) {
        const QColor pixel = shown.pixelColor(point);
        QVERIFY2(near(pixel, expected.pixelColor(point)), qPrintable(pixel.name()));
        // A lightness above 200 shows the pale picture rather than the dark palette's 0x20 grey.
        QVERIFY(pixel.lightness() > 200);
    }
}

void VendimoAppTest::swappingTheGateContentKeepsPushedPages()
{
    VendimoApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Navigator *navigator = window.navigator();
    QPointer<QWidget> splash = window.authGate()->content();
    auto *form = new QWidget;
    navigator->push(form);

    auto *signIn = new QWidget;
    // The gate's content is replaced while the form page sits on top of the navigator.
    window.authGate()->setContent(signIn);

    // Depth 2 means the gate chain as the first page plus the pushed form; the swap must not pop
    // anything.
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(navigator->currentPage(), form);
    QVERIFY(form->isVisible());
    // The replaced splash must be destroyed. The check polls, because the destruction can happen
    // after setContent returns.
    QTRY_VERIFY(splash.isNull());
    // Popping the form shows the gate again, now holding the sign-in widget.
    navigator->pop();
    QCOMPARE(window.authGate()->content(), signIn);
    QVERIFY(signIn->isVisible());
}

void VendimoAppTest::splashPageCentresTheProgressAndMessage()
{
    SplashPage page(QStringLiteral("Carregando sessão..."));
    page.resize(800, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    CircularProgress *progress = page.progress();
    QCOMPARE(progress->size(), QSize(48, 48));
    QCOMPARE(progress->strokeWidth(), 5.0);
    QCOMPARE(progress->color(), QColor(Qt::white));
    QVERIFY(progress->isAnimating());
    auto *message = page.findChild<QLabel *>();
    QCOMPARE(message->text(), QStringLiteral("Carregando sessão..."));
    QCOMPARE(message->font().pixelSize(), 14);
    QCOMPARE(message->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(message->graphicsEffect());
    // QRect::bottom() is top + height - 1, so the extra -1 turns the difference into the empty gap
    // between the two widgets, which must be 24 px.
    QCOMPARE(message->geometry().top() - progress->geometry().bottom() - 1, 24);
    // For the 800 px page this gives 800/2 - 1 + 0 = 399. A 48 px box centred there spans x
    // 376..423, and QRect::center() rounds (376 + 423)/2 down to 399.
    QCOMPARE(progress->geometry().center().x(), page.width() / 2 - 1 + (page.width() % 2));
    // The progress and the message together sit in the middle of the page.
    const int blockCentre = (progress->geometry().top() + message->geometry().bottom()) / 2;
    // The tolerance of 2 px absorbs integer rounding in the layout and in the midpoint above.
    QVERIFY(qAbs(blockCentre - page.height() / 2) <= 2);

    const QImage shown = page.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = coverOf(AppAssets::splashPicture, shown.size());
    QVERIFY(near(shown.pixelColor(5, 5), expected.pixelColor(5, 5)));
    // The corner pixel must be clearly blue, with its blue channel more than 60 above its red.
    // This separates the splash picture from the pale brand picture and from grey surfaces.
    QVERIFY(shown.pixelColor(5, 5).blue() > shown.pixelColor(5, 5).red() + 60);
}

void VendimoAppTest::realPagesLetTheBrandBackgroundThrough_data()
{
    QTest::addColumn<RealPage>("page");
    QTest::addColumn<QSize>("size");
    // Room the page leaves empty: beside its centred content, between the narrow bars.
    QTest::addColumn<QRect>("room");

    // On a 900x600 page this box covers x 780..889 and y 80..219, to the right of the centred
    // content.
    const QRect besideContent(780, 80, 110, 140);
    QTest::newRow("placeholder") << RealPage::Placeholder << QSize(900, 600) << besideContent;
    QTest::newRow("maintenance") << RealPage::Maintenance << QSize(900, 600) << besideContent;
    QTest::newRow("session-error") << RealPage::SessionError << QSize(900, 600) << besideContent;
    QTest::newRow("update-blocked") << RealPage::UpdateBlocked << QSize(900, 600) << besideContent;
    // The wide shell is 1000 px wide, so the same box moves 100 px right to stay by the right
    // edge.
    QTest::newRow("shell-wide") << RealPage::ShellWide << QSize(1000, 600)
                                << QRect(880, 80, 110, 140);
    // On the 420x700 narrow shell the box covers x 300..409 and y 80..279.
    QTest::newRow("shell-narrow") << RealPage::ShellNarrow << QSize(420, 700)
                                  << QRect(300, 80, 110, 200);
}

void VendimoAppTest::realPagesLetTheBrandBackgroundThrough()
{
    QFETCH(RealPage, page);
    QFETCH(QSize, size);
    QFETCH(QRect, room);

    // No gates sit in this frame, so any covering paint must come from the page under test.
    BrandFrame frame(makePage(page), size);
    QVERIFY(QTest::qWaitForWindowExposed(&frame.background));
    const QImage shown
        = frame.background.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = coverOf(AppAssets::brandBackground, shown.size());
    // The picture is pale: sample where it stands out most from the surface colour, so a page
    // painted in that colour cannot pass.
    const QColor surface(AppColors::surface);
    // Manhattan distance in RGB from the surface colour.
    const auto distance = [&surface](const QColor &c) {
        return qAbs(c.red() - surface.red()) + qAbs(c.green() - surface.green())
               + qAbs(c.blue() - surface.blue());
    };
    // Probes every fourth pixel of the room and keeps the first point that is farthest from the
    // surface colour. A 110x140 room gives 28 x 35 = 980 probes.
    QPoint sample = room.topLeft();
    for (int y = room.top(); y <= room.bottom(); y += 4) {
        for (int x = room.left(); x <= room.right(); x += 4) {
            if (distance(expected.pixelColor(x, y)) > distance(expected.pixelColor(sample)))
                sample = QPoint(x, y);
        }
    }
    const QColor brand = expected.pixelColor(sample);
    // If even the farthest picture pixel were within 12 of the surface colour, a page painted in
    // that colour would look the same. The test fails instead of passing on that sample.
    QVERIFY2(!near(brand, surface, 12), qPrintable(brand.name()));
    const QColor pixel = shown.pixelColor(sample);
    // The rendered pixel at that point must match the picture within the default tolerance of 6.
    QVERIFY2(near(pixel, brand), qPrintable(pixel.name() + QLatin1String(" != ") + brand.name()));
}

void VendimoAppTest::renderPictures()
{
    const QList<QPair<RealPage, QString>> pages{
        {RealPage::Maintenance, QStringLiteral("brand_maintenance")},
        {RealPage::SessionError, QStringLiteral("brand_session_error")},
        {RealPage::ShellWide, QStringLiteral("brand_shell_wide")},
    };
    // Each frame is destroyed at the end of its iteration, before the next page is built.
    for (const auto &[page, name] : pages) {
        BrandFrame frame(makePage(page), QSize(1000, 640));
        QVERIFY(QTest::qWaitForWindowExposed(&frame.background));
        QVERIFY(testsupport::saveRender(&frame.background, name));
    }
    // The narrow shell gets its own tall, thin frame of 420x760 instead of the shared 1000x640.
    BrandFrame narrow(makePage(RealPage::ShellNarrow), QSize(420, 760));
    QVERIFY(QTest::qWaitForWindowExposed(&narrow.background));
    QVERIFY(testsupport::saveRender(&narrow.background, QStringLiteral("brand_shell_narrow")));
}

// The macro supplies main() and runs this test object.
VENDIMO_UI_TEST_MAIN(VendimoAppTest)
#include "vendimo_app_test.moc"
