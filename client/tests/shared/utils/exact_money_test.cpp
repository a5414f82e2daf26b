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
    void percentOfRoundsTheDecimalProduct_data();
    void percentOfRoundsTheDecimalProduct();
    void sumsAndProductsReadBackAsTheirDecimal_data();
    void sumsAndProductsReadBackAsTheirDecimal();
    void comparesDecimalValues_data();
    void comparesDecimalValues();
};

void ExactMoneyTest::roundsTheDecimalValueHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // 1.005 is 1.00499999... in binary: rounding the binary value would give 1,00.
    QTest::newRow("half cent stored below the tie") << 1.005 << 1.01;
    QTest::newRow("half cent negative") << -1.005 << -1.01;
    // 2.344 is nowhere near a tie, so it simply rounds down to 2,34.
    QTest::newRow("below half") << 2.344 << 2.34;
    QTest::newRow("already cents") << 19.99 << 19.99;
    QTest::newRow("zero") << 0.0 << 0.0;
    // .125 is exact in binary, so this is a true tie, and half away from zero gives .13 even on a
    // nine-digit amount.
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
    // 19.99 × 0.9 is 17.991, which rounds down to 17,99.
    QTest::newRow("ten per cent of 19,99") << 19.99 << 10.0 << 17.99;
    QTest::newRow("fractional percentage") << 100.0 << 7.5 << 92.50;
    // 0.001% of 10 is 0.0001, far below half a cent, so the price stays 10,00.
    QTest::newRow("tiny percentage") << 10.0 << 0.001 << 10.0;
    // A 100% discount yields exactly zero rather than a tiny negative remainder.
    QTest::newRow("whole price off") << 42.5 << 100.0 << 0.0;
}

void ExactMoneyTest::percentDiscountAgreesWithTheDatabase()
{
    QFETCH(double, price);
    QFETCH(double, percent);
    QFETCH(double, expected);
    QCOMPARE(discountedByPercent(price, percent), expected);
}

void ExactMoneyTest::percentOfRoundsTheDecimalProduct_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("expected");
    // 0.50 × 1 / 100 is 0.005, an exact half cent, which rounds to 0,01, and to -0,01 for the
    // negative row.
    QTest::newRow("half a cent rounds away from zero") << 0.50 << 1.0 << 0.01;
    QTest::newRow("negative half cent") << -0.50 << 1.0 << -0.01;
    // 30.30 × 5 / 100 in binary is 1.51499999...; the decimal 1.515 rounds to 1,52.
    QTest::newRow("half cent hidden by the binary product") << 30.30 << 5.0 << 1.52;
    // 44 × 3.5 / 100 is exactly 1.54, so no rounding step changes it.
    QTest::newRow("fractional rate") << 44.0 << 3.5 << 1.54;
    QTest::newRow("no rate") << 44.0 << 0.0 << 0.0;
}

void ExactMoneyTest::percentOfRoundsTheDecimalProduct()
{
    QFETCH(double, amount);
    QFETCH(double, percent);
    QFETCH(double, expected);
    QCOMPARE(percentOf(amount, percent), expected);
}

void ExactMoneyTest::sumsAndProductsReadBackAsTheirDecimal_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("multiply");
    QTest::addColumn<double>("expected");
    // Each binary result is a double away from the decimal one.
    QTest::newRow("0,1 + 0,2") << 0.1 << 0.2 << false << 0.3;
    QTest::newRow("10,10 × 3") << 10.10 << 3.0 << true << 30.3;
    QTest::newRow("100 × 1,025") << 100.0 << 1.025 << true << 102.5;
    // 0.07 plus -0.1 crosses zero, so the sum must keep its fractional digits with a negative
    // sign.
    QTest::newRow("a fraction below one") << 0.07 << -0.1 << false << -0.03;
    QTest::newRow("whole") << 2.0 << 40.0 << true << 80.0;
}

void ExactMoneyTest::sumsAndProductsReadBackAsTheirDecimal()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, multiply);
    QFETCH(double, expected);
    // The dereference assumes fromDouble produced a value for these finite inputs.
    const ExactDecimal left = *ExactDecimal::fromDouble(a);
    const ExactDecimal right = *ExactDecimal::fromDouble(b);
    const ExactDecimal result = multiply ? left * right : left + right;
    // QCOMPARE on doubles allows a tiny relative error, so this line alone would also pass for a
    // binary sum such as 0.30000000000000004. The == on the next line is what pins the exact
    // decimal.
    QCOMPARE(result.toDouble(), expected);
    QVERIFY(result == *ExactDecimal::fromDouble(expected));
}

void ExactMoneyTest::comparesDecimalValues_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("order");
    // 30.3 and 30.31 differ by a single cent, which the comparison must still see.
    QTest::newRow("a cent apart") << 30.3 << 30.31 << -1;
    QTest::newRow("negative") << -0.02 << -0.03 << 1;
    QTest::newRow("equal") << 1.5 << 1.5 << 0;
    // 2 against 1.999 checks that a value with fewer decimal places still compares by magnitude.
    QTest::newRow("whole against fraction") << 2.0 << 1.999 << 1;
}

void ExactMoneyTest::comparesDecimalValues()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, order);
    const std::strong_ordering compared
        = *ExactDecimal::fromDouble(a) <=> *ExactDecimal::fromDouble(b);
    // Only the sign of order matters: each of the three tests compares the ordering against zero.
    QCOMPARE(compared < 0, order < 0);
    QCOMPARE(compared == 0, order == 0);
    QCOMPARE(compared > 0, order > 0);
}

VENDIMO_TEST_MAIN(ExactMoneyTest, QCoreApplication)
#include "exact_money_test.moc"
