/*
 * Checks compareVersions on pairs of version strings. Each row gives the expected sign for (a, b),
 * and the test also checks that the swapped pair gives the opposite sign.
 */
#include "app/updates/compare_versions.h"

#include <QTest>

// Version ordering: missing or non-numeric parts count as zero and only three parts matter.
class CompareVersionsTest : public QObject
{
    Q_OBJECT

private slots:
    void ordersVersions_data();
    void ordersVersions();
};

void CompareVersionsTest::ordersVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");

    QTest::newRow("equal") << "1.5.0"
                           << "1.5.0" << 0;
    QTest::newRow("patch-below") << "1.4.9"
                                 << "1.5.0" << -1;
    // The parts are compared as numbers, minor first: 10 > 9, so the patch values 0 and 9 never
    // matter.
    QTest::newRow("minor-decides-before-patch") << "1.10.0"
                                                << "1.9.9" << 1;
    QTest::newRow("numeric-not-text-order") << "1.2.10"
                                            << "1.2.9" << 1;
    QTest::newRow("missing-part-is-zero") << "1.2"
                                          << "1.2.0" << 0;
    QTest::newRow("single-number") << "1.9.9"
                                   << "2" << -1;
    // "3+4" is not a whole number, so it reads as 0 and the version equals 1.2.0.
    QTest::newRow("build-suffix-reads-as-zero") << "1.2.3+4"
                                                << "1.2.0" << 0;
    // Only the first three parts count, so the trailing 9 is ignored.
    QTest::newRow("fourth-part-ignored") << "1.2.3.9"
                                         << "1.2.3" << 0;
    QTest::newRow("surrounding-spaces-trimmed") << " 1.5.0 "
                                                << "1.5.0" << 0;
    QTest::newRow("empty-is-zero") << ""
                                   << "0.0.0" << 0;
    QTest::newRow("letters-count-as-zero") << "1.x.5"
                                           << "1.0.5" << 0;
    // "-1" is not accepted as a whole number, so the middle part reads as zero.
    QTest::newRow("negative-is-not-a-whole-number") << "1.-1.0"
                                                    << "1.0.0" << 0;
}

void CompareVersionsTest::ordersVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);

    // Only the sign is compared, since compareVersions may return any magnitude.
    const auto signOf = [](int value) {
        return (value > 0) - (value < 0);
    };
    QCOMPARE(signOf(compareVersions(a, b)), sign);
    // Swapping the arguments must flip the sign; for "equal" rows, −0 is 0.
    QCOMPARE(signOf(compareVersions(b, a)), -sign);
}

QTEST_APPLESS_MAIN(CompareVersionsTest)
#include "compare_versions_test.moc"
