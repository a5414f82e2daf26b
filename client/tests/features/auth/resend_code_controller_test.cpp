/*
 * Checks the resend-code countdown with a clock moved by hand instead of a real timer. Clocked
 * hands a ManualTicker to the controller, which owns it through the unique_ptr while the test
 * keeps a raw pointer to drive the ticks. press follows what a page does when the resend button is
 * pressed: it refuses during the count, then calls claimResend, then notifySent. The cases cover
 * the 60-second count, the two-minute block after the allowed sends, reset, and one changed signal
 * per second.
 */
#include "features/auth/resend_code_controller.h"

#include "shared/widgets/ui_test_main.h"

#include <QSignalSpy>

namespace {

// A clock the test moves by hand: each advance is that many one-second ticks.
class ManualTicker : public SecondTicker
{
public:
    // Holding a callback is what counts as running, so stop alone makes isRunning false.
    void start(std::function<void()> onTick) override { m_onTick = std::move(onTick); }
    void stop() override { m_onTick = nullptr; }
    bool isRunning() const override { return static_cast<bool>(m_onTick); }

    void advance(int seconds)
    {
        // m_onTick is checked before every tick, so once the controller has stopped the ticker,
        // advancing further adds no ticks.
        for (int i = 0; i < seconds && m_onTick; ++i)
            m_onTick();
    }

private:
    std::function<void()> m_onTick;
};

struct Clocked
{
    // Declared before controller, so it exists when controller takes ownership of it. The raw
    // pointer stays valid for as long as the Clocked lives.
    ManualTicker *ticker = new ManualTicker;
    ResendCodeController controller{std::unique_ptr<SecondTicker>(ticker)};

    // What the pages do when the resend button is pressed: true when a code would go out.
    bool press()
    {
        // claimResend is only reached once the count is over. In these tests, a false from
        // claimResend is what starts the two-minute block.
        if (controller.secondsLeft() > 0)
            return false;
        if (!controller.claimResend())
            return false;
        controller.notifySent();
        return true;
    }
};

} // namespace

class ResendCodeControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void labelsFollowTheCount_data();
    void labelsFollowTheCount();
    void firstCodeAndTwoResendsPassThenTheThirdAttemptWaitsTwoMinutes();
    void resetClearsTheCountAndTheSends();
    void everySecondIsAnnounced();
};

void ResendCodeControllerTest::labelsFollowTheCount_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<QString>("label");

    // elapsed is the number of ticks after notifySent or block. The label shows what remains: for
    // example, a block with 55 elapsed leaves 120 − 55 = 65 s, shown as 1:05.
    QTest::newRow("just sent") << false << 0 << QStringLiteral("Reenviar em 60s");
    QTest::newRow("counting") << false << 18 << QStringLiteral("Reenviar em 42s");
    QTest::newRow("last second") << false << 59 << QStringLiteral("Reenviar em 1s");
    QTest::newRow("count over") << false << 60 << QStringLiteral("Reenviar código");
    QTest::newRow("block starts") << true << 0 << QStringLiteral("Aguarde 2:00");
    QTest::newRow("block, padded seconds") << true << 55 << QStringLiteral("Aguarde 1:05");
    QTest::newRow("block, under a minute") << true << 111 << QStringLiteral("Aguarde 0:09");
    QTest::newRow("block over") << true << 120 << QStringLiteral("Reenviar código");
}

void ResendCodeControllerTest::labelsFollowTheCount()
{
    QFETCH(bool, blocked);
    QFETCH(int, elapsed);
    QFETCH(QString, label);

    Clocked clock;
    if (blocked)
        clock.controller.block();
    else
        clock.controller.notifySent();
    clock.ticker->advance(elapsed);
    QCOMPARE(clock.controller.buttonLabel(), label);
}

void ResendCodeControllerTest::firstCodeAndTwoResendsPassThenTheThirdAttemptWaitsTwoMinutes()
{
    Clocked clock;
    QCOMPARE(clock.controller.buttonLabel(), QStringLiteral("Reenviar código"));
    clock.controller.notifySent(); // the first code

    // Pressing at once is impossible: the count runs.
    QVERIFY(!clock.press());
    clock.ticker->advance(60);
    QVERIFY(clock.press()); // first resend
    clock.ticker->advance(30);
    QVERIFY(!clock.press());
    clock.ticker->advance(30);
    QVERIFY(clock.press()); // second resend
    clock.ticker->advance(60);
    // Once the second resend's count is over, the controller is not yet blocked, but the limit is
    // already reached.
    QVERIFY(!clock.controller.isBlocked());

    QVERIFY(clock.controller.exhausted());
    QVERIFY(!clock.press()); // the third attempt starts the wait
    QVERIFY(clock.controller.isBlocked());
    // Starting the block also clears the send count.
    QCOMPARE(clock.controller.sends(), 0);
    QCOMPARE(clock.controller.buttonLabel(), QStringLiteral("Aguarde 2:00"));
    QCOMPARE(ResendCodeController::blockedMessage(),
             QStringLiteral("Muitas tentativas de envio. Aguarde 2 minutos para tentar "
                            "novamente."));

    clock.ticker->advance(119);
    QCOMPARE(clock.controller.buttonLabel(), QStringLiteral("Aguarde 0:01"));
    clock.ticker->advance(1);
    QCOMPARE(clock.controller.buttonLabel(), QStringLiteral("Reenviar código"));
    QVERIFY(!clock.controller.isBlocked());
    // The ticker is stopped when the block ends.
    QVERIFY(!clock.ticker->isRunning());

    // After the wait a code can be sent again, and the limit starts over.
    QVERIFY(clock.press());
    // Sends are counted from one again.
    QCOMPARE(clock.controller.sends(), 1);
}

void ResendCodeControllerTest::resetClearsTheCountAndTheSends()
{
    Clocked clock;
    clock.controller.notifySent();
    clock.ticker->advance(60);
    QVERIFY(clock.press());
    clock.ticker->advance(10);

    clock.controller.reset();
    QCOMPARE(clock.controller.secondsLeft(), 0);
    QCOMPARE(clock.controller.sends(), 0);
    QVERIFY(!clock.controller.isBlocked());
    QVERIFY(!clock.ticker->isRunning());
    QCOMPARE(clock.controller.buttonLabel(), QStringLiteral("Reenviar código"));

    // A reset during the two-minute wait ends it as well.
    clock.controller.block();
    clock.controller.reset();
    QVERIFY(!clock.controller.isBlocked());
    QCOMPARE(clock.controller.buttonLabel(), QStringLiteral("Reenviar código"));
}

void ResendCodeControllerTest::everySecondIsAnnounced()
{
    Clocked clock;
    QSignalSpy changes(&clock.controller, &ResendCodeController::changed);
    clock.controller.notifySent();
    // notifySent announces once, and each of the 60 ticks announces once more: 1 + 60 = 61.
    QCOMPARE(changes.count(), 1);
    clock.ticker->advance(60);
    QCOMPARE(changes.count(), 61);
    // Nothing ticks once the count is over.
    clock.ticker->advance(5);
    QCOMPARE(changes.count(), 61);
}

VENDIMO_UI_TEST_MAIN(ResendCodeControllerTest)
#include "resend_code_controller_test.moc"
