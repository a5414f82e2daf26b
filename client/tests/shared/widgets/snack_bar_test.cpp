/*
 * Tests the per-window snack bar queue. `SnackBar::showMessage` hands each bar to the host that
 * `SnackBarHost::of` returns for the window. The host shows one bar at a time and ends it after
 * its duration, on its action button, or on `dismissCurrent`, then moves on to the next. `init`
 * gives every test a fresh shown 800x600 window and `cleanup` destroys it, so each test starts
 * with an empty queue.
 */
#include "shared/widgets/material_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_test_main.h"

#include <QPointer>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// `findChildren` searches recursively. Bars still waiting in the queue are hidden, so the result
// should hold at most the one current bar.
QList<SnackBar *> visibleBars(const QWidget &window)
{
    QList<SnackBar *> result;
    for (SnackBar *bar : window.findChildren<SnackBar *>()) {
        if (bar->isVisible())
            result << bar;
    }
    return result;
}

} // namespace

class SnackBarTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void messagesQueueOneAtATime_data();
    void messagesQueueOneAtATime();
    void hidesAfterItsDisplayTime();
    void actionIsReportedAndDismissesTheBar();
    void sitsCentredAtTheBottomOfTheWindow();

private:
    // Recreated before each test by `init` and reset after it by `cleanup`.
    std::unique_ptr<QWidget> m_window;
};

void SnackBarTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SnackBarTest::cleanup()
{
    m_window.reset();
}

void SnackBarTest::messagesQueueOneAtATime_data()
{
    QTest::addColumn<QString>("dismissal");
    QTest::newRow("display time") << QStringLiteral("time");
    QTest::newRow("action") << QStringLiteral("action");
    QTest::newRow("dismissed by code") << QStringLiteral("code");
}

void SnackBarTest::messagesQueueOneAtATime()
{
    QFETCH(QString, dismissal);
    SnackBarHost *host = SnackBarHost::of(m_window.get());
    // In "time" mode, 150 ms lets every bar expire by itself. Otherwise 60 s keeps the bars up, so
    // only the action or `dismissCurrent` ends them.
    host->setDuration(dismissal == QLatin1String("time") ? 150ms : 60s);
    // A QPointer turns null if its bar is deleted, so later checks do not dangle.
    // `bars.value(shown + 1)` is null past the end, so the last timed wait expects no current bar.
    QList<QPointer<SnackBar>> bars;
    for (const char *text : {"Salvo.", "Excluído.", "Sem conexão."})
        bars << SnackBar::showMessage(m_window.get(), QString::fromUtf8(text), QStringLiteral("OK"));
    QSignalSpy firstDismissed(bars[0].data(), &SnackBar::dismissed);

    for (int shown = 0; shown < bars.size(); ++shown) {
        // Only the oldest waiting message is on screen; the others wait in order.
        QCOMPARE(visibleBars(*m_window), QList<SnackBar *>{bars[shown].data()});
        QCOMPARE(host->current(), bars[shown].data());
        QCOMPARE(host->queuedCount(), static_cast<int>(bars.size()) - shown - 1);
        if (dismissal == QLatin1String("action"))
            QTest::mouseClick(bars[shown]->findChild<MaterialButton *>(), Qt::LeftButton);
        else if (dismissal == QLatin1String("code"))
            host->dismissCurrent();
        else
            QTRY_VERIFY_WITH_TIMEOUT(host->current() == bars.value(shown + 1).data(), 2000);
    }
    QCOMPARE(firstDismissed.count(), 1);
    QVERIFY(visibleBars(*m_window).isEmpty());
    QVERIFY(!host->current());
}

void SnackBarTest::hidesAfterItsDisplayTime()
{
    SnackBarHost *host = SnackBarHost::of(m_window.get());
    // With no override, a bar stays up for 4000 ms.
    QCOMPARE(host->duration(), 4000ms);
    host->setDuration(80ms);

    QPointer<SnackBar> bar = SnackBar::showMessage(m_window.get(), QStringLiteral("Salvo."));
    QSignalSpy dismissed(bar.data(), &SnackBar::dismissed);
    // 20 ms is well inside the 80 ms duration, so the bar must still be up.
    QTest::qWait(20);
    QVERIFY(bar && bar->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(dismissed.count(), 1, 1000);
    QVERIFY(visibleBars(*m_window).isEmpty());
    QVERIFY(!host->current());
}

void SnackBarTest::actionIsReportedAndDismissesTheBar()
{
    SnackBar *bar = SnackBar::showMessage(m_window.get(), QStringLiteral("Produto excluído."),
                                          QStringLiteral("Desfazer"));
    QSignalSpy triggered(bar, &SnackBar::actionTriggered);
    QSignalSpy dismissed(bar, &SnackBar::dismissed);
    // The action is the bar's only MaterialButton child that the test looks for, and it carries
    // the action text.
    auto *action = bar->findChild<MaterialButton *>();
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Desfazer"));

    QTest::mouseClick(action, Qt::LeftButton);

    QCOMPARE(triggered.count(), 1);
    QCOMPARE(dismissed.count(), 1);
    QVERIFY(visibleBars(*m_window).isEmpty());
}

void SnackBarTest::sitsCentredAtTheBottomOfTheWindow()
{
    SnackBar *bar = SnackBar::showMessage(m_window.get(), QStringLiteral("Salvo."));
    // The bar must be centred within 1 px, end inside the window's last 24 px, and be no wider
    // than the window.
    const auto check = [this, bar] {
        const QRect geometry = bar->geometry();
        QVERIFY(qAbs(geometry.center().x() - m_window->width() / 2) <= 1);
        QVERIFY(geometry.bottom() < m_window->height());
        QVERIFY(geometry.bottom() > m_window->height() - 24);
        QVERIFY(geometry.width() <= m_window->width());
    };
    check();
    m_window->resize(420, 500);
    // Waits until the resize has taken effect, so the second check shows that the bar follows the
    // new size.
    QTRY_COMPARE(m_window->size(), QSize(420, 500));
    check();
}

VENDIMO_UI_TEST_MAIN(SnackBarTest)
#include "snack_bar_test.moc"
