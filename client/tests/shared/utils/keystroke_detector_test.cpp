/*
 * Checks that KeystrokeDetector tells a scanner burst from hand typing by the gaps between key
 * presses. An injected clock places each press at a chosen millisecond. A burst continues while
 * gaps stay at or under 50 ms. The rows show that three quick keys are not enough to count as a
 * scanner burst, while four are.
 */
#include "shared/utils/keystroke_detector.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QDateTime>

class KeystrokeDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void burstsAreToldFromTyping_data();
    void burstsAreToldFromTyping();
    void resetForgetsTheBurst();
    void explicitTimesAreReadAsEpochMilliseconds();
};

void KeystrokeDetectorTest::burstsAreToldFromTyping_data()
{
    QTest::addColumn<QList<qint64>>("gaps");
    QTest::addColumn<bool>("scanner");
    QTest::addColumn<int>("burst");
    const QList<qint64> thirteenFast(12, 10);
    QTest::newRow("13 digits 10 ms apart") << (QList<qint64>{0} + thirteenFast) << true << 13;
    // With 200 ms between keys each press starts a new burst, so the length never grows past 1.
    QTest::newRow("13 digits 200 ms apart") << (QList<qint64>{0} + QList<qint64>(12, 200)) << false << 1;
    QTest::newRow("gap of exactly 50 ms stays in the burst") << QList<qint64>{0, 50, 50, 50} << true << 4;
    // The 51 ms gap falls on the last key, so the burst restarts at length 1 and the three earlier
    // keys are forgotten.
    QTest::newRow("gap of 51 ms starts a new burst") << QList<qint64>{0, 10, 10, 51} << false << 1;
    QTest::newRow("three fast keys are typing") << QList<qint64>{0, 5, 5} << false << 3;
    // The 300 ms pause splits the keys, and the burst counts the key after it plus the three fast
    // ones: four in all.
    QTest::newRow("slow start then a fast burst") << QList<qint64>{0, 300, 10, 10, 10} << true << 4;
}

void KeystrokeDetectorTest::burstsAreToldFromTyping()
{
    QFETCH(QList<qint64>, gaps);
    QFETCH(bool, scanner);
    QFETCH(int, burst);
    // The clock lambda reads now by reference, so each registerKey sees the time advanced by its
    // gap. The leading 0 registers the first key at 1000.
    qint64 now = 1000;
    KeystrokeDetector detector([&now] { return now; });
    for (const qint64 gap : gaps) {
        now += gap;
        detector.registerKey();
    }
    QCOMPARE(detector.isScannerBurst(), scanner);
    QCOMPARE(detector.burstLength(), burst);
}

void KeystrokeDetectorTest::resetForgetsTheBurst()
{
    qint64 now = 0;
    KeystrokeDetector detector([&now] { return now; });
    for (int i = 0; i < 5; ++i) {
        now += 10;
        detector.registerKey();
    }
    QVERIFY(detector.isScannerBurst());
    // After reset the length is 0, and the next key, 10 ms later, stands alone as a burst of one.
    detector.reset();
    QCOMPARE(detector.burstLength(), 0);
    now += 10;
    detector.registerKey();
    QVERIFY(!detector.isScannerBurst());
}

void KeystrokeDetectorTest::explicitTimesAreReadAsEpochMilliseconds()
{
    KeystrokeDetector detector;
    // The overload taking a QDateTime reads its milliseconds since the epoch, so the default clock
    // plays no part in this slot.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    for (int i = 0; i < 4; ++i)
        detector.registerKey(start.addMSecs(i * 20));
    QVERIFY(detector.isScannerBurst());
    // 3 × 20 + 51 puts this key 51 ms after the previous one, just past the limit, so the burst
    // restarts at 1.
    detector.registerKey(start.addMSecs(3 * 20 + 51));
    QCOMPARE(detector.burstLength(), 1);
}

VENDIMO_TEST_MAIN(KeystrokeDetectorTest, QCoreApplication)
#include "keystroke_detector_test.moc"
