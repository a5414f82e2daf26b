#include "shared/utils/exact_money.h"

#include "support/test_main.h"

#include <QCoreApplication>

class ExactMoneyTest : public QObject
{
    Q_OBJECT

private slots:
    void roundsTheDecimalValueHalfAwayFromZero_data();
    void roundsTheDecimalValueHalfAwayFromZero();
    void percentDiscountAgreesWithTheDatabase_data();
    void percentDiscountAgreesWithTheDatabase();
};

void ExactMoneyTest::roundsTheDecimalValueHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // 1.005 is 1.00499999... in binary: rounding the binary value would give 1,00.
    QTest::newRow("half cent stored below the tie") << 1.005 << 1.01;
    QTest::newRow("half cent negative") << -1.005 << -1.01;
    QTest::newRow("below half") << 2.344 << 2.34;
    QTest::newRow("already cents") << 19.99 << 19.99;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("large amount") << 123456789.125 << 123456789.13;
}

void ExactMoneyTest::roundsTheDecimalValueHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(roundToCents(value), expected);
}

void ExactMoneyTest::percentDiscountAgreesWithTheDatabase_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("expected");
    // round(10.10 * (1 - 5/100.0), 2) on numerics is 9.60; the binary product is 9.594999...
    QTest::newRow("half cent after the discount") << 10.10 << 5.0 << 9.60;
    QTest::newRow("ten per cent of 19,99") << 19.99 << 10.0 << 17.99;
    QTest::newRow("fractional percentage") << 100.0 << 7.5 << 92.50;
    QTest::newRow("tiny percentage") << 10.0 << 0.001 << 10.0;
    QTest::newRow("whole price off") << 42.5 << 100.0 << 0.0;
}

void ExactMoneyTest::percentDiscountAgreesWithTheDatabase()
{
    QFETCH(double, price);
    QFETCH(double, percent);
    QFETCH(double, expected);
    QCOMPARE(discountedByPercent(price, percent), expected);
}

VENDIMO_TEST_MAIN(ExactMoneyTest, QCoreApplication)
#include "exact_money_test.moc"
