/*
 * Checks the main shell: the destinations shellDestinations picks from permissions and window
 * width, their tour keys, the notification badge's text and placement, and how MainShell switches
 * between a wide layout with a navigation rail and a narrow one with a bottom bar and an app bar.
 * Several tests resize a shell across the 800 px boundary and check that the selection is kept, or
 * falls back to Início when the selected destination no longer exists. Others drive the tour's
 * selection methods with valid and out-of-range indexes, and open the profile page from the avatar
 * by mouse and by keyboard inside a Navigator. renderPictures saves a wide and a narrow image.
 */
#include "app/app_assets.h"
#include "features/notifications/data/notifications_repository.h"
#include "features/shell/main_shell.h"
#include "features/shell/placeholder_page.h"
#include "features/shell/shell_destinations.h"
#include "features/tutorial/tutorial_keys.h"
#include "shared/navigation/navigator.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/avatar_button.h"
#include "shared/widgets/badge.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/navigation_bar.h"
#include "shared/widgets/navigation_rail.h"
#include "shared/widgets/user_avatar.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

// Registers ShellAccess with Qt's meta-type system so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(ShellAccess)

namespace {

// Sets only permission codes; the administrator flag keeps the ShellAccess default.
ShellAccess withPermissions(QStringList codes)
{
    ShellAccess access;
    access.permissions = QSet<QString>(codes.cbegin(), codes.cend());
    return access;
}

// An administrator with no permission codes; the rows below show the flag alone opens every
// destination.
ShellAccess administrator()
{
    ShellAccess access;
    access.administrator = true;
    return access;
}

QStringList labels(const QList<ShellDestination> &destinations)
{
    QStringList result;
    for (const ShellDestination &destination : destinations)
        result << destination.label;
    return result;
}

// The full list in the order an administrator sees it on a wide window; a destination's index here
// is its position on the rail, with Financeiro at 4.
const QStringList allLabels{"Início",     "Produtos",  "Estoque",    "Vendas",
                            "Financeiro", "Histórico", "Relatórios", "Mais"};

} // namespace

// The shell's destinations from permissions and width, and what the shell shows for them.
class MainShellTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void destinationsFollowPermissionsAndWidth_data();
    void destinationsFollowPermissionsAndWidth();
    void tourKeysMarkTheFiveMainDestinations();
    void badgeText_data();
    void badgeText();
    void avatarAndBadgeSizesFollowTheLayout_data();
    void avatarAndBadgeSizesFollowTheLayout();
    void narrowingWhileAWideOnlyDestinationIsSelectedReturnsHome();
    void layoutFollowsTheWidth();
    void narrowMoreIsTitledConfiguracoes();
    void tourSelectionOutOfRangeIsIgnored();
    void tourScreensSelectTheirDestination_data();
    void tourScreensSelectTheirDestination();
    void avatarOpensTheProfile_data();
    void avatarOpensTheProfile();
    void renderPictures();
};

void MainShellTest::initTestCase()
{
    // The program registers its pictures at start-up; the avatar's placeholder is one of them.
    AppAssets::ensureLoaded();
}

void MainShellTest::destinationsFollowPermissionsAndWidth_data()
{
    QTest::addColumn<ShellAccess>("access");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");

    // 799 and 800 sit on either side of the layout boundary: Relatórios appears only from 800 px,
    // while Início and Mais are always present.
    QTest::newRow("no-permissions-narrow") << ShellAccess() << 799 << QStringList{"Início", "Mais"};
    QTest::newRow("no-permissions-wide")
        << ShellAccess() << 800 << QStringList{"Início", "Relatórios", "Mais"};
    QTest::newRow("administrator-wide") << administrator() << 1280 << allLabels;
    // Narrow, even an administrator loses Financeiro, Histórico and Relatórios, leaving five
    // destinations.
    QTest::newRow("administrator-narrow")
        << administrator() << 799 << QStringList{"Início", "Produtos", "Estoque", "Vendas", "Mais"};
    QTest::newRow("seller-wide") << withPermissions({"register_sales", "view_history"}) << 1024
                                 << QStringList{"Início", "Vendas", "Histórico", "Relatórios",
                                                "Mais"};
    // view_financial at 600 px adds nothing, since Financeiro needs the wide layout, while
    // view_stock still adds Estoque.
    QTest::newRow("financial-needs-wide") << withPermissions({"view_financial", "view_stock"})
                                          << 600 << QStringList{"Início", "Estoque", "Mais"};
    // Codes that open no destination give the same list as no codes at all.
    QTest::newRow("unrelated-codes-add-nothing")
        << withPermissions({"manage_users", "edit_products"}) << 800
        << QStringList{"Início", "Relatórios", "Mais"};
}

void MainShellTest::destinationsFollowPermissionsAndWidth()
{
    QFETCH(ShellAccess, access);
    QFETCH(int, width);
    QFETCH(QStringList, expected);

    QCOMPARE(labels(shellDestinations(access, width)), expected);
}

void MainShellTest::tourKeysMarkTheFiveMainDestinations()
{
    QStringList keyed;
    // Only destinations with a non-empty tourKey are collected, so the comparison also proves the
    // other three have none.
    for (const ShellDestination &destination : shellDestinations(administrator(), 1280)) {
        if (!destination.tourKey.isEmpty())
            keyed << destination.label + QLatin1Char('=') + destination.tourKey;
    }
    QCOMPARE(keyed, (QStringList{"Início=home.tab", "Produtos=products.tab", "Estoque=stock.tab",
                                 "Vendas=sales.tab", "Mais=settingsHub.tab"}));
}

void MainShellTest::badgeText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    // An empty text stands for a hidden badge; from 10 up the text is capped at "9+", so 250 shows
    // the same as 10.
    QTest::newRow("none-hides") << 0 << "";
    QTest::newRow("one") << 1 << "1";
    QTest::newRow("nine") << 9 << "9";
    QTest::newRow("ten") << 10 << "9+";
    QTest::newRow("many") << 250 << "9+";
}

void MainShellTest::badgeText()
{
    QFETCH(int, count);
    QFETCH(QString, text);

    // The free function and the badge under the bell must agree, so the widget's text is checked
    // as well as the function.
    QCOMPARE(pendingBadgeText(count), text);
    MainShell shell(ShellAccess{});
    shell.resize(1000, 700);
    shell.setPendingCount(count);
    const Badge *badge = shell.bell()->findChild<Badge *>();
    QVERIFY(badge);
    QCOMPARE(badge->text(), text);
}

void MainShellTest::avatarAndBadgeSizesFollowTheLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("avatarRadius");

    // The avatar's size is 2 × radius on each side: 32 × 32 on the wide rail, 28 × 28 in the
    // narrow app bar.
    QTest::newRow("wide-rail") << 1000 << 16;
    QTest::newRow("narrow-app-bar") << 600 << 14;
}

void MainShellTest::avatarAndBadgeSizesFollowTheLayout()
{
    QFETCH(int, width);
    QFETCH(int, avatarRadius);

    MainShell shell(ShellAccess{});
    shell.resize(width, 700);
    shell.setPendingCount(12);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QVERIFY(shell.avatar()->isVisible());
    QCOMPARE(shell.avatar()->avatar()->size(), QSize(2 * avatarRadius, 2 * avatarRadius));
    const Badge *badge = shell.bell()->findChild<Badge *>();
    QVERIFY(badge && badge->isVisible());
    // A count of 12 shows "9+", the longest badge text, and the size and offsets below are checked
    // against it.
    QCOMPARE(badge->font().pixelSize(), 9);
    // At least 16 × 16, inside the bell's top-right corner at 6 from its edges.
    QVERIFY(badge->width() >= 16 && badge->height() >= 16);
    QCOMPARE(badge->geometry().top(), 6);
    // QRect::right() is left + width − 1, hence the extra 1: a 40 px bell with the badge's right
    // edge at 33 gives 40 − 33 − 1 = 6.
    QCOMPARE(shell.bell()->width() - badge->geometry().right() - 1, 6);
}

void MainShellTest::narrowingWhileAWideOnlyDestinationIsSelectedReturnsHome()
{
    MainShell shell(administrator());
    shell.resize(1200, 800);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Início"));

    // Index 4 on an administrator's wide rail is Financeiro, a destination that exists only in the
    // wide layout.
    shell.rail()->setCurrentIndex(4);
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Financeiro"));
    QCOMPARE(qobject_cast<PlaceholderPage *>(shell.currentPage())->title(),
             QStringLiteral("Financeiro"));

    // The layout changes after the resize is processed, so QTRY_VERIFY waits for isWide to turn
    // false.
    shell.resize(700, 800);
    QTRY_VERIFY(!shell.isWide());
    // Financeiro is not in the narrow list, so the shell falls back to the first destination and
    // the bottom bar and app bar follow it.
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Início"));
    QCOMPARE(shell.bottomBar()->currentIndex(), 0);
    QCOMPARE(shell.appBar()->title(), QStringLiteral("Início"));

    // A destination that exists in both layouts survives the change.
    shell.bottomBar()->setCurrentIndex(3);
    // Vendas has index 3 in both the narrow list and allLabels, so it keeps the same index on the
    // rail after widening.
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Vendas"));
    shell.resize(1200, 800);
    QTRY_VERIFY(shell.isWide());
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Vendas"));
    QCOMPARE(shell.rail()->currentIndex(), 3);
}

void MainShellTest::layoutFollowsTheWidth()
{
    MainShell shell(ShellAccess{});
    shell.resize(1000, 700);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QVERIFY(shell.rail()->isVisible());
    QVERIFY(!shell.bottomBar()->isVisible());
    QVERIFY(!shell.appBar()->isVisible());
    // With no permissions the wide rail holds Início, Relatórios and Mais.
    QCOMPARE(shell.rail()->count(), 3);

    shell.resize(799, 700);
    QTRY_VERIFY(shell.bottomBar()->isVisible());
    QVERIFY(!shell.rail()->isVisible());
    QVERIFY(shell.appBar()->isVisible());
    // Below 800 px Relatórios drops out, leaving Início and Mais.
    QCOMPARE(shell.bottomBar()->count(), 2);
}

void MainShellTest::narrowMoreIsTitledConfiguracoes()
{
    MainShell shell(ShellAccess{});
    shell.resize(600, 800);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    shell.bottomBar()->setCurrentIndex(1);
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Mais"));
    // The app bar titles Mais as Configurações rather than using the destination's label.
    QCOMPARE(shell.appBar()->title(), QStringLiteral("Configurações"));
}

void MainShellTest::tourSelectionOutOfRangeIsIgnored()
{
    MainShell shell(ShellAccess{});
    shell.resize(600, 800);
    // The narrow shell with no permissions has two destinations, so 1 is the last valid index; the
    // shell is never shown here.
    shell.selectDestination(1);
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Mais"));
    // Indexes 2 and −1 fall outside the two destinations and must leave the selection on Mais.
    shell.selectDestination(2);
    shell.selectDestination(-1);
    QCOMPARE(shell.selectedLabel(), QStringLiteral("Mais"));
}

void MainShellTest::tourScreensSelectTheirDestination_data()
{
    QTest::addColumn<ShellAccess>("access");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("selected");

    // Wide, "Financeiro" holds the fifth place; the settings-hub screen is still "Mais".
    QTest::newRow("administrator, wide, hub") << administrator() << 1200 << 4 << "Mais";
    // Narrow, the same tour screen 4 also lands on Mais, though the list there has no Financeiro.
    QTest::newRow("administrator, narrow, hub") << administrator() << 600 << 4 << "Mais";
    QTest::newRow("administrator, wide, sales") << administrator() << 1200 << 3 << "Vendas";
    // Without the products destination the tour goes to the next one in the list.
    QTest::newRow("no permission, wide, products") << ShellAccess{} << 1200 << 1 << "Relatórios";
}

void MainShellTest::tourScreensSelectTheirDestination()
{
    QFETCH(ShellAccess, access);
    QFETCH(int, width);
    QFETCH(int, screen);
    QFETCH(QString, selected);

    MainShell shell(access);
    shell.resize(width, 800);
    // selectTourScreen takes a tour screen number rather than a destination index; the rows show
    // the two can differ.
    shell.selectTourScreen(screen);
    QCOMPARE(shell.selectedLabel(), selected);
}

void MainShellTest::avatarOpensTheProfile_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("key");

    // A key of 0 means a mouse click; any other value is sent as that key press.
    QTest::newRow("rail-click") << 1000 << 0;
    QTest::newRow("rail-space") << 1000 << int(Qt::Key_Space);
    QTest::newRow("app-bar-click") << 600 << 0;
    QTest::newRow("app-bar-enter") << 600 << int(Qt::Key_Return);
}

void MainShellTest::avatarOpensTheProfile()
{
    QFETCH(int, width);
    QFETCH(int, key);

    Navigator navigator;
    auto *shell = new MainShell(ShellAccess{});
    navigator.setFirstPage(shell);
    navigator.resize(width, 700);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));

    AvatarButton *avatar = shell->avatar();
    QVERIFY(avatar);
    QVERIFY(avatar->isVisible());
    // The tour points at the avatar of the layout on screen.
    QCOMPARE(findTutorialTarget(shell, tutorialKey(QStringLiteral("shell.avatar"))), avatar);
    QCOMPARE(avatar->toolTip(), QStringLiteral("Meu Perfil"));
    QCOMPARE(shell->bell()->property("tourKey").toString(), QStringLiteral("shell.bell"));
    // Without a photo nothing is fetched: the placeholder shows at once.
    QVERIFY(!avatar->avatar()->isLoading());
    // Tab focus is needed for the Space and Return rows, which press keys on the avatar.
    QVERIFY(avatar->focusPolicy() & Qt::TabFocus);

    if (key == 0)
        QTest::mouseClick(avatar, Qt::LeftButton);
    else
        QTest::keyClick(avatar, Qt::Key(key));
    // Activating the avatar pushes one page onto the navigator, raising its depth from 1 to 2.
    QTRY_COMPARE(navigator.depth(), 2);
    auto *profile = qobject_cast<PlaceholderPage *>(navigator.currentPage());
    QVERIFY(profile);
    QCOMPARE(profile->title(), QStringLiteral("Meu Perfil"));
}

void MainShellTest::renderPictures()
{
    MainShell wide(administrator());
    wide.resize(1200, 760);
    // A count of 3 shows its digit in the wide image; the narrow one below uses 12 to show the
    // capped "9+".
    wide.setPendingCount(3);
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    QVERIFY(testsupport::saveRender(&wide, QStringLiteral("shell_wide")));

    MainShell narrow(administrator());
    narrow.resize(420, 760);
    narrow.setPendingCount(12);
    narrow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&narrow));
    QVERIFY(testsupport::saveRender(&narrow, QStringLiteral("shell_narrow")));
}

VENDIMO_UI_TEST_MAIN(MainShellTest)
#include "main_shell_test.moc"
