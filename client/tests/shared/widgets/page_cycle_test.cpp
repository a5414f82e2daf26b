/*
 * Drives the page load and page write cycles through coroutines that stay suspended until a test
 * emits a Release signal, so each test chooses the order in which reads and writes end. Loads go
 * through a PageLoad built on a small page widget whose LoadErrorView shows failures. Each load's
 * outcome and rows land in a shared LoadRecord that outlives the test's locals. Writes go through
 * a PageWrite whose reload callback only counts calls. The tests then check the outcome, the
 * reload count, the finished signal and the snack bar shown on the page.
 */
#include "shared/widgets/page_cycle.h"

#include "shared/errors/backend_error.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_test_main.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>
#include <optional>

// Lets a test decide when a pending read or write ends.
class Release : public QObject
{
    Q_OBJECT

signals:
    void released();
};

namespace {

enum class Ending { Succeed, Fail };

// Suspends until release emits released, then either throws a backend error or hands back rows.
// QCoro tasks start eagerly, so the load that awaits this begins at once and waits here.
QCoro::Task<QStringList> pendingRows(QPointer<Release> release, Ending ending, QStringList rows)
{
    co_await qCoro(release.data(), &Release::released);
    if (ending == Ending::Fail)
        throw BackendError(QStringLiteral("ERR_UNAUTHENTICATED"), QStringLiteral("P0001"), 400);
    co_return rows;
}

QCoro::Task<void> pendingWrite(QPointer<Release> release, Ending ending)
{
    co_await qCoro(release.data(), &Release::released);
    if (ending == Ending::Fail)
        throw BackendError(QStringLiteral("ERR_UNAUTHENTICATED"), QStringLiteral("P0001"), 400);
}

// An already finished task, returned by the reload callbacks so that a reload never suspends.
QCoro::Task<void> nothing()
{
    co_return;
}

// What one load ended with, and the rows it handed over.
struct LoadRecord
{
    std::optional<PageLoad::Outcome> outcome;
    // Starts at "antes" so a test can tell whether a load wrote its rows: any other value means
    // the load handed rows over.
    QStringList rows{QStringLiteral("antes")};
};

// Passes record->rows as the destination that run fills in. The shared_ptr keeps the record alive
// as long as the suspended coroutine, whatever happens to the test's locals.
QCoro::Task<void> recordLoad(PageLoad *loads, QCoro::Task<QStringList> read,
                             std::shared_ptr<LoadRecord> record)
{
    record->outcome = co_await loads->run(std::move(read), {}, record->rows);
}

QCoro::Task<void> recordWrite(QCoro::Task<PageWrite::Outcome> task,
                              std::shared_ptr<std::optional<PageWrite::Outcome>> outcome)
{
    *outcome = co_await task;
}

// Builds the text the page is expected to show by passing an equivalent backend error, without the
// status code, through mapError.
QString unauthenticatedMessage()
{
    return mapError(std::make_exception_ptr(BackendError(QStringLiteral("ERR_UNAUTHENTICATED"),
                                                         QStringLiteral("P0001"))))
        .message();
}

// A list page reduced to what the cycles touch: its failed-load view.
struct ListPage
{
    ListPage()
    {
        auto *layout = new QVBoxLayout(widget.get());
        // addWidget below reparents the error view to widget, so it is destroyed with the page.
        errorView = new LoadErrorView(QString(), [] {});
        layout->addWidget(errorView);
        loads = new PageLoad(widget.get(), errorView);
        widget->resize(400, 300);
        widget->show();
    }

    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    LoadErrorView *errorView = nullptr;
    PageLoad *loads = nullptr;
};

} // namespace

// Registers the enums with the meta-type system so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(PageWrite::When)
Q_DECLARE_METATYPE(PageWrite::Outcome)

// The read and write cycles the list pages run through.
class PageCycleTest : public QObject
{
    Q_OBJECT

private slots:
    void olderLoadEndingLastIsStale_data();
    void olderLoadEndingLastIsStale();
    void failedLoadFillsTheErrorView();
    void writeShowsItsFailureAndReloads_data();
    void writeShowsItsFailureAndReloads();
    void pageClosedDuringAWriteEndsQuietly();
};

void PageCycleTest::olderLoadEndingLastIsStale_data()
{
    QTest::addColumn<Ending>("olderEnding");
    QTest::newRow("older rows arrive late") << Ending::Succeed;
    QTest::newRow("older failure arrives late") << Ending::Fail;
}

// Starts the older load first and the newer one second, then ends them in reverse order. The newer
// one counts, and the older one, whether it brings rows or throws, reports Stale and touches
// neither its rows nor the error view.
void PageCycleTest::olderLoadEndingLastIsStale()
{
    QFETCH(Ending, olderEnding);
    ListPage page;
    Release olderRelease;
    Release newerRelease;
    auto older = std::make_shared<LoadRecord>();
    auto newer = std::make_shared<LoadRecord>();
    auto olderDriver = recordLoad(
        page.loads, pendingRows(&olderRelease, olderEnding, {QStringLiteral("velha")}), older);
    auto newerDriver = recordLoad(
        page.loads, pendingRows(&newerRelease, Ending::Succeed, {QStringLiteral("nova")}), newer);

    emit newerRelease.released();
    // QTRY_VERIFY spins the event loop, which lets the released signal resume the suspended
    // coroutines before the check passes.
    QTRY_VERIFY(newer->outcome.has_value());
    QCOMPARE(*newer->outcome, PageLoad::Outcome::Loaded);
    QCOMPARE(newer->rows, QStringList{QStringLiteral("nova")});

    emit olderRelease.released();
    QTRY_VERIFY(older->outcome.has_value());
    QCOMPARE(*older->outcome, PageLoad::Outcome::Stale);
    // Neither its rows nor its failure may reach the page.
    QCOMPARE(older->rows, QStringList{QStringLiteral("antes")});
    QVERIFY(page.errorView->message().isEmpty());
}

void PageCycleTest::failedLoadFillsTheErrorView()
{
    ListPage page;
    Release release;
    auto record = std::make_shared<LoadRecord>();
    // An empty row list is enough here because the read throws instead of returning rows.
    auto driver = recordLoad(page.loads, pendingRows(&release, Ending::Fail, {}), record);
    emit release.released();
    QTRY_VERIFY(record->outcome.has_value());
    QCOMPARE(*record->outcome, PageLoad::Outcome::Failed);
    QCOMPARE(page.errorView->message(), unauthenticatedMessage());
    QCOMPARE(record->rows, QStringList{QStringLiteral("antes")});

    // A page that may no longer list anything drops the load under way.
    Release late;
    auto cancelled = std::make_shared<LoadRecord>();
    auto lateDriver = recordLoad(page.loads, pendingRows(&late, Ending::Succeed, {}), cancelled);
    // cancel() is called while the read still waits, so its later success must come back as Stale
    // rather than Loaded.
    page.loads->cancel();
    emit late.released();
    QTRY_VERIFY(cancelled->outcome.has_value());
    QCOMPARE(*cancelled->outcome, PageLoad::Outcome::Stale);
}

void PageCycleTest::writeShowsItsFailureAndReloads_data()
{
    // When says on which outcome the write triggers a reload: Succeeded only after success, Always
    // even after a refused write, Never not at all. The last column is the expected reload count;
    // for example, Fail with Always gives Failed and one reload.
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<PageWrite::When>("when");
    QTest::addColumn<PageWrite::Outcome>("outcome");
    QTest::addColumn<int>("reloads");

    QTest::newRow("success reloads")
        << Ending::Succeed << PageWrite::When::Succeeded << PageWrite::Outcome::Succeeded << 1;
    QTest::newRow("refused write keeps the rows")
        << Ending::Fail << PageWrite::When::Succeeded << PageWrite::Outcome::Failed << 0;
    QTest::newRow("refused switch is put back")
        << Ending::Fail << PageWrite::When::Always << PageWrite::Outcome::Failed << 1;
    QTest::newRow("page reloads by itself")
        << Ending::Succeed << PageWrite::When::Never << PageWrite::Outcome::Succeeded << 0;
}

void PageCycleTest::writeShowsItsFailureAndReloads()
{
    QFETCH(Ending, ending);
    QFETCH(PageWrite::When, when);
    QFETCH(PageWrite::Outcome, outcome);
    QFETCH(int, reloads);

    ListPage page;
    int reloaded = 0;
    // The reload callback only counts calls and returns a finished task, so reloaded equals the
    // number of reloads PageWrite asked for.
    auto *writes = new PageWrite(page.widget.get(), [&reloaded] {
        ++reloaded;
        return nothing();
    });
    QSignalSpy finished(writes, &PageWrite::finished);
    Release release;
    auto result = std::make_shared<std::optional<PageWrite::Outcome>>();
    auto driver = recordWrite(writes->run(pendingWrite(&release, ending), {}, when), result);
    emit release.released();
    QTRY_VERIFY(result->has_value());
    QCOMPARE(**result, outcome);
    QCOMPARE(reloaded, reloads);
    // finished fires exactly once in every row, whatever the outcome.
    QCOMPARE(finished.count(), 1);
    // The snack bar comes from the host found for the page widget. A failure leaves one holding
    // the mapped message; a success leaves none.
    SnackBar *bar = SnackBarHost::of(page.widget.get())->current();
    if (ending == Ending::Fail) {
        QVERIFY(bar);
        QCOMPARE(bar->message(), unauthenticatedMessage());
    } else {
        QVERIFY(!bar);
    }
}

// Destroys the page while the failing write is still suspended. The write then ends as Closed and
// skips the reload that Always would otherwise trigger.
void PageCycleTest::pageClosedDuringAWriteEndsQuietly()
{
    auto page = std::make_unique<ListPage>();
    int reloaded = 0;
    auto *writes = new PageWrite(page->widget.get(), [&reloaded] {
        ++reloaded;
        return nothing();
    });
    // The repository the work runs in stays alive until the work ends.
    auto owner = std::make_shared<int>(7);
    // The weak_ptr observes owner without keeping it alive, so expired() tells when run let go of
    // the value moved into it.
    const std::weak_ptr<int> watched = owner;
    Release release;
    auto result = std::make_shared<std::optional<PageWrite::Outcome>>();
    auto driver = recordWrite(writes->run(pendingWrite(&release, Ending::Fail), std::move(owner),
                                          PageWrite::When::Always),
                              result);
    // After reset, run must still hold owner. It drops it only once the write has ended, as the
    // final expired() check shows.
    page.reset();
    QVERIFY(!watched.expired());
    emit release.released();
    QTRY_VERIFY(result->has_value());
    QCOMPARE(**result, PageWrite::Outcome::Closed);
    QCOMPARE(reloaded, 0);
    QVERIFY(watched.expired());
}

VENDIMO_UI_TEST_MAIN(PageCycleTest)
#include "page_cycle_test.moc"
