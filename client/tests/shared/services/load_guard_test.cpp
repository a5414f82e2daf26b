/*
 * Tests guardLoad, which races an operation against a time limit. The operation's result and
 * exceptions pass through, and when the limit passes first it throws TimeoutError, which maps to
 * ERR_TIMEOUT. The operation is not cancelled and still finishes later, which the finished flag
 * reports. The helpers produce values or errors after a single-shot QTimer delay.
 */
#include "shared/services/load_guard.h"

#include "shared/errors/map_error.h"

#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>

#include <stdexcept>

using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

// finished is set only after the timer fires, so it tells whether the operation itself has
// completed.
QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value, bool *finished = nullptr)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    if (finished)
        *finished = true;
    co_return value;
}

QCoro::Task<void> failAfter(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    throw std::runtime_error("backend said no");
}

QCoro::Task<int> immediate(int value)
{
    co_return value;
}

} // namespace

class LoadGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void resultArrivesBeforeTheLimit();
    void finishedOperationNeedsNoEventLoop();
    void slowOperationTimesOutAndKeepsRunning();
    void errorsPassThrough();
};

void LoadGuardTest::resultArrivesBeforeTheLimit()
{
    QCOMPARE(runTask(guardLoad(valueAfter(20ms, 7), 2s)), 7);
}

void LoadGuardTest::finishedOperationNeedsNoEventLoop()
{
    // An already completed task must pass straight through, without waiting on a timer.
    QCOMPARE(runTask(guardLoad(immediate(3), 1s)), 3);
}

void LoadGuardTest::slowOperationTimesOutAndKeepsRunning()
{
    bool finished = false;
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(guardLoad(valueAfter(600ms, 1, &finished), 150ms));
        QFAIL("expected a time-out");
    } catch (const TimeoutError &error) {
        QCOMPARE(mapError(error).code(), QStringLiteral("ERR_TIMEOUT"));
    }
    // The limit is 150 ms against a 600 ms operation, so under 550 ms shows the guard did not wait
    // for the operation.
    QVERIFY(clock.elapsed() < 550);
    QVERIFY(!finished);
    // The operation is not cancelled: it still completes later.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 3000);
}

void LoadGuardTest::errorsPassThrough()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(guardLoad(failAfter(10ms), 2s)));
}

VENDIMO_TEST_MAIN(LoadGuardTest, QCoreApplication)
#include "load_guard_test.moc"
