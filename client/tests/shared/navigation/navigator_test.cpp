/*
 * Tests the Navigator page stack. push returns a result that resolves once the page leaves the
 * stack, whether by pop, finish, removal, replace, deletion or destruction of the navigator.
 * Closing by Esc, back button or window close asks the page's canClose exactly once, and goes
 * ahead only if the page agrees. An open dialog takes Esc first. Setting a new first page leaves
 * the pushed pages alone. Route observers report push and pop events, and AppNavigation exposes
 * the root navigator. GuardedPage, SigningOutPage and RouteLog are fixture pages that record how
 * they were asked or notified.
 */
#include "shared/navigation/app_navigation.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/page.h"
#include "shared/navigation/route_aware.h"
#include "shared/navigation/route_observer.h"
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A page with an app bar and a field that answers canClose as told, now or after a pause.
class GuardedPage : public Page
{
public:
    // allow is the answer canClose gives; answerLater delays that answer by 20 ms, so the
    // navigator has to decide through the event loop.
    explicit GuardedPage(bool allow = true, bool answerLater = false)
        : m_allow(allow)
        , m_answerLater(answerLater)
    {
        auto *layout = new QVBoxLayout(this);
        bar = new AppBar(QStringLiteral("Formulário"), this);
        field = new TextField(QStringLiteral("Nome"), this);
        layout->addWidget(bar);
        layout->addWidget(field);
        layout->addStretch(1);
    }

    // Counts every call, so tests can assert that the page was asked exactly once even when
    // several paths could reach it.
    QCoro::Task<bool> canClose() override
    {
        ++asked;
        if (m_answerLater)
            co_await QCoro::sleepFor(20ms);
        co_return m_allow;
    }

    AppBar *bar = nullptr;
    TextField *field = nullptr;
    int asked = 0;

private:
    bool m_allow;
    bool m_answerLater;
};

// A page that must do something before it may close (the recovery page signs out first).
class SigningOutPage : public Page
{
public:
    explicit SigningOutPage(QStringList *log)
        : m_log(log)
    {
        auto *layout = new QVBoxLayout(this);
        bar = new AppBar(QStringLiteral("Recuperar senha"), this);
        layout->addWidget(bar);
        layout->addStretch(1);
    }

    // Logs one entry before a 30 ms pause and one after it, so a test can see that the page is
    // still stacked while its action runs and closes only afterwards.
    QCoro::Task<bool> canClose() override
    {
        // The pointer is copied into the coroutine frame, so the append after the pause does not
        // read it through this.
        QStringList *log = m_log;
        log->append(QStringLiteral("signing out"));
        co_await QCoro::sleepFor(30ms);
        log->append(QStringLiteral("signed out"));
        co_return true;
    }

    AppBar *bar = nullptr;

private:
    QStringList *m_log;
};

// Records the name of each RouteAware callback in the order the navigator calls them.
class RouteLog : public QWidget, public RouteAware
{
public:
    void didPush() override { events << QStringLiteral("push"); }
    void didPushNext() override { events << QStringLiteral("pushNext"); }
    void didPop() override { events << QStringLiteral("pop"); }
    void didPopNext() override { events << QStringLiteral("popNext"); }

    QStringList events;
};

// Wrapping the AsyncResult in a coroutine gives a Task whose isReady the tests can poll while the
// event loop runs.
QCoro::Task<QVariant> awaited(AsyncResult result)
{
    co_return co_await result;
}

} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT

private slots:
    void pushedPageResolvesWithItsResult_data();
    void pushedPageResolvesWithItsResult();
    void popToFirstResolvesEveryPoppedPage();
    void closingAsksThePage_data();
    void closingAsksThePage();
    void interceptedCloseRunsThePagesActionFirst_data();
    void interceptedCloseRunsThePagesActionFirst();
    void escapeWithADialogOpenClosesOnlyTheDialog();
    void swappingTheFirstPageKeepsPushedPages();
    void routeObserverTellsPagesWhenTheyAreCoveredAndShownAgain();
    void appNavigationReachesTheRootNavigator();
    void appBarShowsBackOnlyAbovetheFirstPage();
};

// how names the way the page leaves the stack; expected is the value its push result should
// resolve to, which is an empty QVariant when the page is deleted or the navigator is destroyed.
void NavigatorTest::pushedPageResolvesWithItsResult_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("pop with true") << QStringLiteral("pop") << QVariant(true);
    QTest::newRow("pop with text") << QStringLiteral("pop-text") << QVariant(QStringLiteral("salvo"));
    QTest::newRow("page finishes itself") << QStringLiteral("finish") << QVariant(42);
    QTest::newRow("removed while covered") << QStringLiteral("remove-covered") << QVariant(7);
    QTest::newRow("replaced") << QStringLiteral("replace") << QVariant(QStringLiteral("trocada"));
    QTest::newRow("deleted by someone else") << QStringLiteral("delete") << QVariant();
    QTest::newRow("navigator destroyed") << QStringLiteral("destroy-navigator") << QVariant();
}

void NavigatorTest::pushedPageResolvesWithItsResult()
{
    QFETCH(QString, how);
    QFETCH(QVariant, expected);

    // The navigator is on the heap so that one row can delete it; guard then turns null, and the
    // final delete of a null pointer does nothing.
    auto *navigator = new Navigator;
    QPointer<Navigator> guard(navigator);
    navigator->setFirstPage(new QWidget);
    auto *page = new GuardedPage;
    QCoro::Task<QVariant> result = awaited(navigator->push(page));
    QVERIFY(!result.isReady());

    if (how == QLatin1String("pop")) {
        navigator->pop(true);
    } else if (how == QLatin1String("pop-text")) {
        navigator->pop(QStringLiteral("salvo"));
    } else if (how == QLatin1String("finish")) {
        page->finish(42);
    } else if (how == QLatin1String("remove-covered")) {
        // The stack is first, page, above; removing the covered page leaves depth 2 with above
        // still on top.
        auto *above = new QWidget;
        navigator->push(above);
        navigator->removePage(page, 7);
        QCOMPARE(navigator->currentPage(), above);
        QCOMPARE(navigator->depth(), 2);
    } else if (how == QLatin1String("replace")) {
        auto *next = new QWidget;
        // replace swaps the top page and resolves it with the given value, so the depth stays at
        // 2.
        navigator->replace(next, QStringLiteral("trocada"));
        QCOMPARE(navigator->currentPage(), next);
        QCOMPARE(navigator->depth(), 2);
    } else if (how == QLatin1String("delete")) {
        // Deleting the page directly must still take it off the stack, which drops the depth to 1.
        delete page;
        QCOMPARE(navigator->depth(), 1);
    } else if (how == QLatin1String("destroy-navigator")) {
        delete navigator;
    }

    // The awaiting coroutine resumes from the event loop, never inside pop.
    QVERIFY(!result.isReady());
    // QTRY_VERIFY spins the event loop until the task is ready or the timeout expires.
    QTRY_VERIFY(result.isReady());
    QCOMPARE(QCoro::waitFor(result), expected);
    delete guard.data();
}

// Three pages above the first make depth 4; popToFirst must leave only the first page, resolve
// every pending result as empty, and in time delete each popped page.
void NavigatorTest::popToFirstResolvesEveryPoppedPage()
{
    Navigator navigator;
    auto *first = new QWidget;
    navigator.setFirstPage(first);
    QList<QPointer<QWidget>> pages;
    std::vector<QCoro::Task<QVariant>> results;
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget;
        pages << page;
        results.push_back(awaited(navigator.push(page)));
    }
    QCOMPARE(navigator.depth(), 4);

    navigator.popToFirst();

    QCOMPARE(navigator.depth(), 1);
    QCOMPARE(navigator.currentPage(), first);
    for (QCoro::Task<QVariant> &result : results) {
        QTRY_VERIFY(result.isReady());
        QCOMPARE(QCoro::waitFor(result), QVariant());
    }
    for (const QPointer<QWidget> &page : std::as_const(pages))
        QTRY_VERIFY(page.isNull());
}

// Four triggers, two answers and two timings give 16 rows.
void NavigatorTest::closingAsksThePage_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("answerLater");
    for (const char *trigger : {"esc", "esc-in-field", "back-button", "window-close"}) {
        for (const bool allow : {false, true}) {
            for (const bool later : {false, true}) {
                QTest::addRow("%s %s %s", trigger, allow ? "accepted" : "refused",
                              later ? "later" : "at once")
                    << QString::fromLatin1(trigger) << allow << later;
            }
        }
    }
}

void NavigatorTest::closingAsksThePage()
{
    QFETCH(QString, trigger);
    QFETCH(bool, allow);
    QFETCH(bool, answerLater);

    // A real window that is shown and active is needed, so that key and mouse clicks reach the
    // navigator and the page's widgets.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    navigator->setFirstPage(new QWidget);
    window.resize(480, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *page = new GuardedPage(allow, answerLater);
    QCoro::Task<QVariant> result = awaited(navigator->push(page));

    if (trigger == QLatin1String("esc")) {
        QTest::keyClick(navigator, Qt::Key_Escape);
    } else if (trigger == QLatin1String("esc-in-field")) {
        page->field->setFocus();
        // Esc pressed inside the field's line edit must still reach the navigator, not stop at the
        // editor.
        QTest::keyClick(page->field->lineEdit(), Qt::Key_Escape);
    } else if (trigger == QLatin1String("back-button")) {
        QVERIFY(page->bar->backButton()->isVisible());
        QTest::mouseClick(page->bar->backButton(), Qt::LeftButton);
    } else {
        // Refused at first in every case: the page answers through the event loop.
        QVERIFY(!window.close());
    }

    if (allow) {
        // A window close that is allowed does not pop the page: the depth stays 2 and the window
        // hides instead, while the other triggers pop to depth 1 and resolve the result.
        QTRY_COMPARE(navigator->depth(), trigger == QLatin1String("window-close") ? 2 : 1);
        if (trigger == QLatin1String("window-close"))
            QTRY_VERIFY(!window.isVisible());
        else
            QTRY_VERIFY(result.isReady());
    } else {
        // 60 ms outlasts the 20 ms delayed answer, so a refusal has arrived before the test checks
        // that nothing changed.
        QTest::qWait(60);
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(navigator->currentPage(), page);
        QVERIFY(window.isVisible());
        QVERIFY(!result.isReady());
    }
    // However the close was triggered, canClose must be asked exactly once.
    QCOMPARE(page->asked, 1);
}

void NavigatorTest::interceptedCloseRunsThePagesActionFirst_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("back button") << QStringLiteral("back-button");
    QTest::newRow("escape") << QStringLiteral("esc");
    QTest::newRow("window close") << QStringLiteral("window-close");
}

void NavigatorTest::interceptedCloseRunsThePagesActionFirst()
{
    QFETCH(QString, trigger);
    // Outlives the window, whose pages write to it when they are destroyed.
    QStringList log;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    navigator->setFirstPage(new QWidget);
    window.resize(480, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *page = new SigningOutPage(&log);
    QCoro::Task<QVariant> result = awaited(navigator->push(page));
    // Destroying the page appends closed, so the order of the log shows that the page is deleted
    // only after its action has finished. The window is the context, so the connection ends with
    // it.
    connect(page, &QObject::destroyed, &window, [&log] { log << QStringLiteral("closed"); });

    if (trigger == QLatin1String("back-button"))
        QTest::mouseClick(page->bar->backButton(), Qt::LeftButton);
    else if (trigger == QLatin1String("esc"))
        QTest::keyClick(navigator, Qt::Key_Escape);
    else
        window.close();

    // Still open while the action runs.
    QCOMPARE(navigator->depth(), 2);
    // Only the first entry is written at once; the second one waits out the 30 ms pause.
    QCOMPARE(log, QStringList{QStringLiteral("signing out")});
    if (trigger == QLatin1String("window-close")) {
        // The window hides only once the action has finished, so by then signed out is the last
        // entry.
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(log.last(), QStringLiteral("signed out"));
    } else {
        QTRY_VERIFY(result.isReady());
        QTRY_COMPARE(log, (QStringList{QStringLiteral("signing out"), QStringLiteral("signed out"),
                                        QStringLiteral("closed")}));
        QCOMPARE(navigator->depth(), 1);
    }
}

void NavigatorTest::escapeWithADialogOpenClosesOnlyTheDialog()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    navigator->setFirstPage(new QWidget);
    window.resize(480, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *page = new GuardedPage;
    navigator->push(page);

    // confirm opens a modal overlay over the page; pressing Esc on it resolves the answer to
    // false.
    QCoro::Task<bool> answer = AlertDialog::confirm(page, QStringLiteral("Sair?"), QString());
    ModalOverlay *dialog = ModalOverlay::topmost(&window);
    QVERIFY(dialog);
    // Whichever widget has the focus, Esc belongs to the dialog while it is open.
    QTest::keyClick(navigator, Qt::Key_Escape);
    // Both Esc presses go to the dialog: it resolves false, the page stays stacked, and canClose
    // is never asked.
    QTest::keyClick(dialog, Qt::Key_Escape);

    QTRY_VERIFY(answer.isReady());
    QCOMPARE(QCoro::waitFor(answer), false);
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(page->asked, 0);
}

// Setting a new first page while pages are stacked replaces only the bottom page: the depth stays
// 3, the new first page stays hidden until the pops uncover it, the old first page is deleted, and
// pending results stay unresolved.
void NavigatorTest::swappingTheFirstPageKeepsPushedPages()
{
    Navigator navigator;
    navigator.resize(400, 300);
    QPointer<QWidget> gate = new QWidget;
    navigator.setFirstPage(gate);
    auto *form = new QWidget;
    auto *detail = new QWidget;
    QCoro::Task<QVariant> formResult = awaited(navigator.push(form));
    navigator.push(detail);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));

    auto *signedOut = new QWidget;
    navigator.setFirstPage(signedOut);

    QCOMPARE(navigator.depth(), 3);
    QCOMPARE(navigator.currentPage(), detail);
    QVERIFY(detail->isVisible());
    QVERIFY(!signedOut->isVisible());
    QTRY_VERIFY(gate.isNull());
    // The short wait lets any queued resolution run before the test checks that the form's result
    // is still pending.
    QTest::qWait(10);
    QVERIFY(!formResult.isReady());

    navigator.pop();
    navigator.pop();
    QCOMPARE(navigator.currentPage(), signedOut);
    QVERIFY(signedOut->isVisible());
}

void NavigatorTest::routeObserverTellsPagesWhenTheyAreCoveredAndShownAgain()
{
    Navigator navigator;
    RouteObserver observer;
    navigator.addObserver(&observer);
    auto *first = new RouteLog;
    navigator.setFirstPage(first);
    // first's events begin with push although it is subscribed after setFirstPage, so subscribing
    // is expected to report the page's current push.
    observer.subscribe(first, first);
    auto *middle = new RouteLog;
    navigator.push(middle);
    observer.subscribe(middle, middle);
    navigator.push(new QWidget);

    navigator.pop();
    // middle hears push, then pushNext when the plain widget covers it, then popNext when that
    // widget is popped.
    QCOMPARE(middle->events, (QStringList{"push", "pushNext", "popNext"}));

    navigator.push(new QWidget);
    navigator.popToFirst();
    // Pages popped together: each hears its own pop, only the page shown again hears popNext.
    QCOMPARE(first->events, (QStringList{"push", "pushNext", "popNext"}));
    // After another widget covers middle (pushNext), popToFirst removes both it and middle: middle
    // hears pop, and only first hears popNext.
    QCOMPARE(middle->events, (QStringList{"push", "pushNext", "popNext", "pushNext", "pop"}));
}

// AppNavigation starts empty; the observer is parented to the navigator, so deleting the navigator
// must clear both accessors.
void NavigatorTest::appNavigationReachesTheRootNavigator()
{
    QVERIFY(!AppNavigation::navigator());
    auto *navigator = new Navigator;
    auto *observer = new RouteObserver(navigator);
    AppNavigation::install(navigator, observer);
    QCOMPARE(AppNavigation::navigator(), navigator);
    QCOMPARE(AppNavigation::routeObserver(), observer);

    auto *first = new RouteLog;
    navigator->setFirstPage(first);
    AppNavigation::routeObserver()->subscribe(first, first);
    AppNavigation::navigator()->push(new QWidget);
    QCOMPARE(first->events, (QStringList{"push", "pushNext"}));

    delete navigator;
    QVERIFY(!AppNavigation::navigator());
    QVERIFY(!AppNavigation::routeObserver());
}

// The back button must be hidden on the first page and shown on any page pushed above it.
void NavigatorTest::appBarShowsBackOnlyAbovetheFirstPage()
{
    Navigator navigator;
    auto *first = new GuardedPage;
    navigator.setFirstPage(first);
    navigator.resize(400, 300);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    QVERIFY(!first->bar->backButton()->isVisible());

    auto *pushed = new GuardedPage;
    navigator.push(pushed);
    QVERIFY(pushed->bar->backButton()->isVisible());
}

VENDIMO_UI_TEST_MAIN(NavigatorTest)
#include "navigator_test.moc"
