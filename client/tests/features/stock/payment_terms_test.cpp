/*
 * Checks the payment_terms helpers behind the terms page. offsets turns a frequency and an option
 * index, or the picked dates for Custom, into day offsets from the first due date. amounts splits
 * quantity × unit cost into cent amounts whose sum equals the total, and installments pairs the
 * offsets and amounts into dated Installment values. The data-driven tests run each row through
 * one comparison.
 */
#include "features/stock/payment_terms.h"

#include "support/test_main.h"

#include <QCoreApplication>

using payment_terms::amounts;
using payment_terms::offsets;

// Declared so PaymentFrequency can serve as a QTest column type.
Q_DECLARE_METATYPE(PaymentFrequency)

// The installments the terms page shows before saving: their offsets from the first due date
// and their amounts, which must add up to the purchase's total to the cent.
class PaymentTermsTest : public QObject
{
    Q_OBJECT

private slots:
    void offsetsFollowTheChosenTerm_data();
    void offsetsFollowTheChosenTerm();
    void amountsAddUpToTheTotalWithTheLastAbsorbingTheRounding_data();
    void amountsAddUpToTheTotalWithTheLastAbsorbingTheRounding();
    void pickedDatesCountFromTheEarliest();
    void changingFrequencyStartsOnTwoInstallmentsWhereThereIsAChoice();
    void installmentQuantitiesAreWholeOrThreeDecimals();
};

void PaymentTermsTest::offsetsFollowTheChosenTerm_data()
{
    QTest::addColumn<PaymentFrequency>("frequency");
    // The option is an index into the frequency's options, not a count: weekly option 1 gives two
    // offsets.
    QTest::addColumn<int>("option");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("at once") << PaymentFrequency::AtOnce << 0 << QList<int>{0};
    QTest::newRow("weekly by default") << PaymentFrequency::Weekly << 1 << QList<int>{0, 7};
    // Option 6 gives seven offsets, seven days apart.
    QTest::newRow("weekly, seven") << PaymentFrequency::Weekly << 6
                                   << QList<int>{0, 7, 14, 21, 28, 35, 42};
    QTest::newRow("fortnightly, one") << PaymentFrequency::Fortnightly << 0 << QList<int>{0};
    QTest::newRow("fortnightly, nine") << PaymentFrequency::Fortnightly << 8
                                       << QList<int>{0, 15, 30, 45, 60, 75, 90, 105, 120};
    QTest::newRow("30/60/90") << PaymentFrequency::Monthly << 2 << QList<int>{0, 30, 60};
    // Custom with no picked dates still yields a single offset of 0.
    QTest::newRow("custom without dates") << PaymentFrequency::Custom << 0 << QList<int>{0};
}

void PaymentTermsTest::offsetsFollowTheChosenTerm()
{
    QFETCH(PaymentFrequency, frequency);
    QFETCH(int, option);
    QFETCH(QList<int>, expected);
    QCOMPARE(offsets(frequency, option, {}), expected);
}

void PaymentTermsTest::amountsAddUpToTheTotalWithTheLastAbsorbingTheRounding_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("unitCost");
    QTest::addColumn<QList<double>>("expected");
    // 100/6 is 16,666…, so five shares of 16,67 make 83,35 and the last absorbs 100 − 83,35 =
    // 16,65.
    QTest::newRow("100 in six") << 10.0 << 10.0
                                << QList<double>{16.67, 16.67, 16.67, 16.67, 16.67, 16.65};
    // Two shares of 33,33 make 66,66, and the last takes 33,34.
    QTest::newRow("100 in three") << 1.0 << 100.0 << QList<double>{33.33, 33.33, 33.34};
    QTest::newRow("weekly halves") << 4.0 << 12.5 << QList<double>{25.0, 25.0};
    // With a single installment, the whole total 3 × 19,99 = 59,97 falls on it.
    QTest::newRow("at once") << 3.0 << 19.99 << QList<double>{59.97};
    // 0,125 × 1,00 = 0,125: each share is 0,0625 → 0,06 and the last 0,065 → 0,07. Splitting the
    // rounded total 0,13 would give 0,07 + 0,06 instead.
    QTest::newRow("unrounded total split") << 0.125 << 1.0 << QList<double>{0.06, 0.07};
    // 2,5 × 10,10 is exactly 25,25; its binary product is a hair below.
    QTest::newRow("decimal product") << 2.5 << 10.10 << QList<double>{8.42, 8.42, 8.41};
}

void PaymentTermsTest::amountsAddUpToTheTotalWithTheLastAbsorbingTheRounding()
{
    QFETCH(double, quantity);
    QFETCH(double, unitCost);
    QFETCH(QList<double>, expected);
    // The number of installments is taken from the expected list's size.
    QCOMPARE(amounts(quantity, unitCost, int(expected.size())), expected);
}

void PaymentTermsTest::pickedDatesCountFromTheEarliest()
{
    const QDate tenth(2025, 5, 10);
    const QDate first(2025, 5, 1);
    // The picks are unsorted and include a duplicate.
    const QList<QDate> picked{tenth, first, tenth};

    QCOMPARE(payment_terms::distinctSortedDates(picked), (QList<QDate>{first, tenth}));
    // Offsets count from the earliest pick: 1 May to 10 May is 9 days.
    QCOMPARE(offsets(PaymentFrequency::Custom, 0, picked), (QList<int>{0, 9}));
    // Custom uses the earliest picked date as the first due date, ignoring the given 1 April.
    QCOMPARE(payment_terms::firstDueDateUsed(PaymentFrequency::Custom, QDate(2025, 4, 1), picked),
             first);
    // Other frequencies keep the given first date and ignore the picks.
    QCOMPARE(payment_terms::firstDueDateUsed(PaymentFrequency::Monthly, QDate(2025, 4, 1), picked),
             QDate(2025, 4, 1));

    const QList<Installment> split =
        payment_terms::installments(first, offsets(PaymentFrequency::Custom, 0, picked), 1, 100);
    QCOMPARE(split.size(), 2);
    QCOMPARE(split.at(0).dueDate, first);
    QCOMPARE(split.at(1).dueDate, tenth);
    QCOMPARE(split.at(1).amount, 50.0);
}

void PaymentTermsTest::changingFrequencyStartsOnTwoInstallmentsWhereThereIsAChoice()
{
    // Index 1 is two installments, matching the weekly default row {0, 7}.
    QCOMPARE(payment_terms::defaultOptionIndex(PaymentFrequency::Weekly), 1);
    QCOMPARE(payment_terms::options(PaymentFrequency::Monthly)
                 .at(payment_terms::defaultOptionIndex(PaymentFrequency::Monthly)),
             QStringLiteral("30/60"));
    QCOMPARE(payment_terms::defaultOptionIndex(PaymentFrequency::AtOnce), 0);
    QCOMPARE(payment_terms::defaultOptionIndex(PaymentFrequency::Custom), 0);
    // A label listing three numbers counts as three installments.
    QCOMPARE(payment_terms::installmentCount(QStringLiteral("15/30/45")), 3);
}

void PaymentTermsTest::installmentQuantitiesAreWholeOrThreeDecimals()
{
    // A whole quantity shows without decimals, and a fractional one shows three decimals after a
    // comma.
    QCOMPARE(payment_terms::quantityText(3), QStringLiteral("3"));
    QCOMPARE(payment_terms::quantityText(2.5), QStringLiteral("2,500"));
}

VENDIMO_TEST_MAIN(PaymentTermsTest, QCoreApplication)
#include "payment_terms_test.moc"
