/*
 * Qt Test cases for the onboarding tour. The pure helpers (card placement, bold markup and
 * per-name keys) are checked against data tables. The controller is driven through TourFixture,
 * which builds a navigator with the shell as its first page and gives the controller the shell's
 * callbacks before any test starts a tour. FakeTutorialRepository decides what the profile read
 * returns and counts how often the tour is marked seen. drain() pumps the event loop so that the
 * asynchronous start and the queued overlay work finish before a check.
 */
#include "features/shell/main_shell.h"
#include "features/shell/placeholder_page.h"
#include "features/tutorial/tutorial_card_placement.h"
#include "features/tutorial/tutorial_controller.h"
#include "features/tutorial/tutorial_keys.h"
#include "features/tutorial/tutorial_overlay.h"
#include "features/tutorial/tutorial_repository.h"
#include "features/tutorial/tutorial_steps.h"
#include "shared/navigation/navigator.h"
#include "shared/widgets/card.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_button.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <stdexcept>

using OptionalRect = std::optional<QRect>;
using OptionalBool = std::optional<bool>;
// Needed so QTest::addColumn and QFETCH can carry these std::optional types as row values.
Q_DECLARE_METATYPE(OptionalRect)
Q_DECLARE_METATYPE(OptionalBool)

namespace {

// Stands in for the backend: the profile's flag (or no row, or a failed read) and the calls
// that mark the tour as seen.
class FakeTutorialRepository : public TutorialRepository
{
public:
    // When failRead is set the exception is thrown inside the coroutine, so it reaches whoever
    // awaits the task; the "read fails" row relies on this. Otherwise it yields done as set, and
    // std::nullopt plays the profile with no row.
    QCoro::Task<std::optional<bool>> onboardingDone() const override
    {
        if (failRead)
            throw std::runtime_error("offline");
        co_return done;
    }

    QCoro::Task<void> markOnboardingDone() const override
    {
        // marks is mutable because the override is const; each call adds one, so a test can check
        // that a finished or skipped tour marked itself seen exactly once or not at all.
        ++marks;
        co_return;
    }

    // The defaults describe a profile that has not seen the tour and reads without error, so
    // tryAutoStart starts the tour unless a test changes them first.
    std::optional<bool> done = false;
    bool failRead = false;
    mutable int marks = 0;
};

// Every shell built in this file gets this access.
ShellAccess administrator()
{
    ShellAccess access;
    access.administrator = true;
    return access;
}

// The window as the program has it: a navigator whose first page is the shell, with the
// shell's actions handed to the tour.
struct TourFixture
{
    // The default 1200x760 is the wide layout; renderPictures passes 420 wide to get the narrow
    // one. registerShell receives two callbacks, one that opens the profile and one that selects a
    // tour screen by position. Both use the fixture's shell pointer, which the constructor sets
    // before registering.
    explicit TourFixture(QSize size = QSize(1200, 760))
    {
        shell = new MainShell(administrator());
        navigator.setFirstPage(shell);
        navigator.resize(size);
        controller.registerShell(
            shell, [this] { shell->openProfile(); },
            [this](int position) { shell->selectTourScreen(position); });
        navigator.show();
    }

    // Members are built in declaration order, so repository and navigator exist before controller
    // takes them, and controller is destroyed first.
    std::shared_ptr<FakeTutorialRepository> repository
        = std::make_shared<FakeTutorialRepository>();
    Navigator navigator;
    MainShell *shell = nullptr;
    // The controller receives a callback that returns the fixture's navigator, not the navigator
    // pointer itself.
    TutorialController controller{repository, [this] { return &navigator; }};
};

// Runs a fixed five rounds rather than waiting on a condition, so the checks on hole geometry
// below use QTRY_ macros instead.
void drain()
{
    // Lets the coroutines and the after-frame work queued by the controller run.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TutorialTest : public QObject
{
    Q_OBJECT

private slots:
    // Each slot with a _data twin runs once per row added there and reads that row through QFETCH.
    void cardPlacement_data();
    void cardPlacement();
    void bodyBoldParts_data();
    void bodyBoldParts();
    void keysAreKeptPerName();
    void autoStartFollowsTheProfileFlag_data();
    void autoStartFollowsTheProfileFlag();
    void onlyAutomaticToursAreMarkedSeen_data();
    void onlyAutomaticToursAreMarkedSeen();
    void stepsSwitchTheShellAndHighlightTheirControl();
    void missingControlShowsTheCardWithoutHole();
    void tapInsideTheHoleAdvances();
    void finishingReturnsHomeAndClosesOpenedPages();
    void shellGivenTheTourStartsItAndObeysItsSteps();
    void renderPictures();
};

// In every row the expected card is 340 wide, sits 12 pixels clear of the hole and stays at least
// 16 pixels from each window edge.
void TutorialTest::cardPlacement_data()
{
    QTest::addColumn<OptionalRect>("hole");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("cardHeight");
    QTest::addColumn<QMargins>("padding");
    QTest::addColumn<QRect>("expected");

    // Hole bottom edge 139, so the top is 139 + 1 + 12 = 152. Centring on the hole's x of 140
    // gives 140 − 170 = −30, which is raised to 16.
    QTest::newRow("below the hole, kept 16 from the left edge")
        << OptionalRect(QRect(100, 100, 80, 40)) << QSize(800, 600) << 150 << QMargins()
        << QRect(16, 152, 340, 150);
    // Below would need 552 + 150 > 584, so the card goes above: 500 − 12 − 150 = 338. Centring
    // gives 630 − 170 = 460, whose right edge of 800 exceeds 784, so x becomes 784 − 340 = 444.
    QTest::newRow("above the hole near the bottom, kept 16 from the right edge")
        << OptionalRect(QRect(600, 500, 60, 40)) << QSize(800, 600) << 150 << QMargins()
        << QRect(444, 338, 340, 150);
    QTest::newRow("centred on the hole horizontally")
        << OptionalRect(QRect(300, 100, 200, 40)) << QSize(800, 600) << 150 << QMargins()
        << QRect(230, 152, 340, 150);
    // Below ends at 212 + 150 = 362, past 284, and above starts at 100 − 12 − 150 = −62, before
    // 16, so y = (300 − 150) / 2 = 75.
    QTest::newRow("centred vertically when neither side fits")
        << OptionalRect(QRect(300, 100, 100, 100)) << QSize(800, 300) << 150 << QMargins()
        << QRect(180, 75, 340, 150);
    // The 40 bottom padding lowers the limit to 600 − 40 − 16 = 544. Below would end at 432 + 150
    // = 582, so the card goes above at 380 − 12 − 150 = 218.
    QTest::newRow("window padding pushes the card above")
        << OptionalRect(QRect(100, 380, 80, 40)) << QSize(800, 600) << 150
        << QMargins(0, 0, 0, 40) << QRect(16, 218, 340, 150);
    // 432 + 150 = 582 stays within 584, so the card fits below.
    QTest::newRow("the same hole without padding fits below")
        << OptionalRect(QRect(100, 380, 80, 40)) << QSize(800, 600) << 150 << QMargins()
        << QRect(16, 432, 340, 150);
    QTest::newRow("no hole: centred") << OptionalRect() << QSize(800, 600) << 150 << QMargins()
                                      << QRect(230, 225, 340, 150);
    // 360 − 2 × 16 = 328 wide, and y = (640 − 150) / 2 = 245.
    QTest::newRow("narrow window: 16 from both sides")
        << OptionalRect() << QSize(360, 640) << 150 << QMargins() << QRect(16, 245, 328, 150);
    // Height is capped at 200 − 2 × 16 = 168, so y is 16, and x = (400 − 340) / 2 = 30.
    QTest::newRow("tall card capped by the window")
        << OptionalRect() << QSize(400, 200) << 500 << QMargins() << QRect(30, 16, 340, 168);
}

void TutorialTest::cardPlacement()
{
    QFETCH(OptionalRect, hole);
    QFETCH(QSize, window);
    QFETCH(int, cardHeight);
    QFETCH(QMargins, padding);
    QFETCH(QRect, expected);
    QCOMPARE(placeTutorialCard(hole, window, cardHeight, padding), expected);
}

// Only matched pairs of ** become <b>…</b>. A lone marker is kept as text, and other markup is
// escaped while the bold still applies.
void TutorialTest::bodyBoldParts_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("html");
    QTest::newRow("bold pair") << "e **atalhos editáveis** para"
                               << "e <b>atalhos editáveis</b> para";
    QTest::newRow("two pairs") << "**a** e **b**" << "<b>a</b> e <b>b</b>";
    QTest::newRow("unpaired marker kept") << "um **resto" << "um **resto";
    QTest::newRow("markup escaped") << "<i>x</i> **y**" << "&lt;i&gt;x&lt;/i&gt; <b>y</b>";
}

void TutorialTest::bodyBoldParts()
{
    QFETCH(QString, body);
    QFETCH(QString, html);
    QCOMPARE(tutorialBodyHtml(body), html);
}

// The same name gives the same object, so a key can be compared by address. Its debugLabel is the
// name prefixed with "tutorial.".
void TutorialTest::keysAreKeptPerName()
{
    const TutorialKey &first = tutorialKey(QStringLiteral("shell.bell"));
    QCOMPARE(&tutorialKey(QStringLiteral("shell.bell")), &first);
    QCOMPARE(first.debugLabel, QStringLiteral("tutorial.shell.bell"));
    QVERIFY(&tutorialKey(QStringLiteral("shell.avatar")) != &first);
}

// Only a readable flag equal to false starts the tour. A missing row and a failed read both leave
// it stopped, and the failure does not escape tryAutoStart.
void TutorialTest::autoStartFollowsTheProfileFlag_data()
{
    QTest::addColumn<OptionalBool>("done");
    QTest::addColumn<bool>("failRead");
    QTest::addColumn<bool>("starts");
    QTest::newRow("not done") << OptionalBool(false) << false << true;
    QTest::newRow("done") << OptionalBool(true) << false << false;
    QTest::newRow("no profile row") << OptionalBool() << false << false;
    QTest::newRow("read fails") << OptionalBool(false) << true << false;
}

void TutorialTest::autoStartFollowsTheProfileFlag()
{
    QFETCH(OptionalBool, done);
    QFETCH(bool, failRead);
    QFETCH(bool, starts);
    TourFixture fixture;
    fixture.repository->done = done;
    fixture.repository->failRead = failRead;
    // tryAutoStart awaits the repository, so nothing is decided until drain() runs the coroutine.
    fixture.controller.tryAutoStart();
    drain();
    QCOMPARE(fixture.controller.isRunning(), starts);
    QCOMPARE(fixture.controller.isWelcomeShown(), starts);
    QCOMPARE(fixture.controller.isOverlayPushed(), starts);
    // An automatic start is never marked manual, whatever the flag.
    QVERIFY(!fixture.controller.isManual());
}

// marks is the number of markOnboardingDone calls expected. Skipping and finishing count alike,
// and manual replays never write.
void TutorialTest::onlyAutomaticToursAreMarkedSeen_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("skipAtOnce");
    QTest::addColumn<int>("marks");
    QTest::newRow("automatic, skipped at the welcome card") << true << true << 1;
    QTest::newRow("automatic, finished") << true << false << 1;
    QTest::newRow("manual, skipped") << false << true << 0;
    QTest::newRow("manual, finished") << false << false << 0;
}

void TutorialTest::onlyAutomaticToursAreMarkedSeen()
{
    QFETCH(bool, automatic);
    QFETCH(bool, skipAtOnce);
    QFETCH(int, marks);
    TourFixture fixture;
    TutorialController &tour = fixture.controller;
    if (automatic)
        tour.tryAutoStart();
    else
        tour.startManual();
    drain();
    QVERIFY(tour.isRunning());
    // A replay goes straight to step 1.
    QCOMPARE(tour.isWelcomeShown(), automatic);
    if (skipAtOnce) {
        tour.skip();
    } else {
        // One press per step finishes the tour, plus one for the welcome card when automatic. With
        // the eight steps the badges count, that is nine presses automatic and eight manual, and
        // the last press finishes the tour.
        const int presses = int(tutorialSteps().size()) + (automatic ? 1 : 0);
        for (int i = 0; i < presses; ++i) {
            // Checked before each press, so a tour that ends early fails at that press rather than
            // after the loop.
            QVERIFY(tour.isRunning());
            tour.next();
        }
    }
    drain();
    QVERIFY(!tour.isRunning());
    QVERIFY(!tour.isOverlayPushed());
    QCOMPARE(fixture.repository->marks, marks);
}

void TutorialTest::stepsSwitchTheShellAndHighlightTheirControl()
{
    TourFixture fixture;
    // The hole is computed from mapped widget positions, so the window must be exposed before
    // geometry is compared.
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.navigator));
    fixture.controller.startManual();
    // goTo switches the shell destination at once, as selectedLabel is read without waiting, while
    // the hole appears later, hence QTRY_VERIFY.
    fixture.controller.goTo(1);
    QCOMPARE(fixture.shell->selectedLabel(), QStringLiteral("Produtos"));
    TutorialOverlay *overlay = fixture.controller.overlay();
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->hole().has_value());
    QWidget *tab = findTutorialTarget(fixture.shell, tutorialKey(QStringLiteral("products.tab")));
    QVERIFY(tab);
    // The hole is in navigator coordinates: the tab's top-left mapped onto the navigator, with the
    // tab's size.
    QCOMPARE(*overlay->hole(), QRect(tab->mapTo(&fixture.navigator, QPoint()), tab->size()));
    QCOMPARE(overlay->badgeText(), QStringLiteral("Passo 2 de 8"));
    QCOMPARE(overlay->titleText(), QStringLiteral("Tela Produtos"));
    // The card sits beside the hole, never over it.
    QVERIFY(!overlay->card()->geometry().intersects(*overlay->hole()));

    // The settings-hub screen is "Mais" even on a wide window, where "Financeiro" holds the
    // fifth place.
    fixture.controller.goTo(4);
    // This is step index 4, while the fifth destination in the wide shell is a different screen,
    // so the tour maps the step to the "Mais" tab rather than selecting by position.
    QCOMPARE(fixture.shell->destinations().at(4).label, QStringLiteral("Financeiro"));
    QCOMPARE(fixture.shell->selectedLabel(), QStringLiteral("Mais"));
    QWidget *more = findTutorialTarget(fixture.shell, tutorialKey(QStringLiteral("settingsHub.tab")));
    QVERIFY(more);
    QTRY_COMPARE(overlay->hole(), OptionalRect(QRect(more->mapTo(&fixture.navigator, QPoint()),
                                                     more->size())));
    // Index 7 is the last step. It returns to home with no control to highlight, and the next
    // button reads "Concluir".
    fixture.controller.goTo(7);
    QCOMPARE(fixture.shell->selectedLabel(), QStringLiteral("Início"));
    QTRY_VERIFY(!overlay->hole().has_value());
    QCOMPARE(overlay->nextButton()->text(), QStringLiteral("Concluir"));
}

void TutorialTest::missingControlShowsTheCardWithoutHole()
{
    // Step 1 points at the home page's shortcuts, which the placeholder home page lacks.
    TourFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.navigator));
    fixture.controller.startManual();
    drain();
    TutorialOverlay *overlay = fixture.controller.overlay();
    QVERIFY(overlay);
    // The hole is empty because findTutorialTarget finds no widget for the step's key, yet the
    // card still shows.
    QVERIFY(!overlay->hole().has_value());
    QVERIFY(overlay->card()->isVisible());
    QCOMPARE(overlay->titleText(), QStringLiteral("Início e Atalhos"));
    // The body goes through tutorialBodyHtml, so the ** markers in the step text become <b>.
    QVERIFY(overlay->bodyText().contains(QStringLiteral("<b>atalhos editáveis</b>")));
    // Without a hole a tap anywhere does nothing.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(fixture.controller.stepIndex(), 0);
}

void TutorialTest::tapInsideTheHoleAdvances()
{
    TourFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.navigator));
    fixture.controller.startManual();
    // Step index 5 highlights the bell. The hole size matches the bell because the hole is taken
    // from the bell widget.
    fixture.controller.goTo(5);
    TutorialOverlay *overlay = fixture.controller.overlay();
    QTRY_VERIFY(overlay->hole().has_value());
    const QRect hole = *overlay->hole();
    QCOMPARE(hole.size(), fixture.shell->bell()->size());

    // A click outside the hole, 40 pixels past its bottom-right corner, leaves the step unchanged.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, hole.bottomRight() + QPoint(40, 40));
    QCOMPARE(fixture.controller.stepIndex(), 5);
    // The overlay takes the tap: the bell's sheet does not open under it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, hole.center());
    QCOMPARE(fixture.controller.stepIndex(), 6);
    // Depth still 1: no sheet page was pushed onto the navigator by the click.
    QCOMPARE(fixture.navigator.depth(), 1);
}

void TutorialTest::finishingReturnsHomeAndClosesOpenedPages()
{
    TourFixture fixture;
    fixture.controller.startManual();
    fixture.controller.goTo(3);
    QCOMPARE(fixture.shell->selectedLabel(), QStringLiteral("Vendas"));
    // Opening the profile through the controller pushes a page, so depth goes from 1 to 2.
    fixture.controller.openProfile();
    QCOMPARE(fixture.navigator.depth(), 2);
    // finish pops back to the shell and selects home, whatever screen the tour was on.
    fixture.controller.finish();
    QCOMPARE(fixture.navigator.depth(), 1);
    QCOMPARE(fixture.shell->selectedLabel(), QStringLiteral("Início"));

    // Skipping leaves the destination where the tour was.
    fixture.controller.startManual();
    fixture.controller.goTo(2);
    fixture.controller.skip();
    QCOMPARE(fixture.shell->selectedLabel(), QStringLiteral("Estoque"));
}

void TutorialTest::shellGivenTheTourStartsItAndObeysItsSteps()
{
    // As the program builds it: the tour is handed to the shell, which registers itself on
    // its first show; nothing else connects them.
    auto repository = std::make_shared<FakeTutorialRepository>();
    Navigator navigator;
    TutorialController controller{repository, [&navigator] { return &navigator; }};
    // Passing the controller to MainShell replaces the fixture's registerShell call.
    auto *shell = new MainShell(administrator(), &controller);
    navigator.setFirstPage(shell);
    navigator.resize(1200, 760);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    // Registration and the automatic start happen after the first show and an asynchronous read,
    // so this waits with QTRY_VERIFY.
    QTRY_VERIFY(controller.isWelcomeShown());
    QVERIFY(!controller.isManual());
    controller.goTo(1);
    QCOMPARE(shell->selectedLabel(), QStringLiteral("Produtos"));
}

void TutorialTest::renderPictures()
{
    {
        TourFixture fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.navigator));
        fixture.controller.tryAutoStart();
        drain();
        QVERIFY(fixture.controller.isWelcomeShown());
        QVERIFY(testsupport::saveRender(&fixture.navigator, QStringLiteral("tour_welcome")));
        fixture.controller.goTo(1);
        QTRY_VERIFY(fixture.controller.overlay()->hole().has_value());
        QVERIFY(testsupport::saveRender(&fixture.navigator, QStringLiteral("tour_step_wide")));
    }
    TourFixture narrow(QSize(420, 760));
    QVERIFY(QTest::qWaitForWindowExposed(&narrow.navigator));
    narrow.controller.startManual();
    narrow.controller.goTo(5);
    QTRY_VERIFY(narrow.controller.overlay()->hole().has_value());
    // Step index 5 is the bell, rendered here in the narrow layout.
    QVERIFY(testsupport::saveRender(&narrow.navigator, QStringLiteral("tour_step_narrow")));
}

// TutorialTest declares Q_OBJECT inside this .cpp, which is why the generated moc file is included
// right after.
VENDIMO_UI_TEST_MAIN(TutorialTest)
#include "tutorial_test.moc"
