/*
 * Table-driven checks of the rules in stock_form_rules that the exit and adjustment forms apply
 * before anything is sent, run under a QCoreApplication with no window and no backend.
 * exitQuantityAllowed is checked against typed text and the stock, countDifference and
 * differenceText against a stock and a count, pickedInstant against each way the date and time
 * pickers can end, and firstEffectiveDate and lastEffectiveDate for the picker's range.
 */
#include "features/stock/stock_form_rules.h"

#include "support/test_main.h"

#include <QCoreApplication>

using namespace stock_form_rules;

// What the exit and adjustment forms decide before anything reaches the backend: the exit
// quantities that may be typed, the difference a count makes and the instant the effective
// date pickers give.
class StockFormRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void exitQuantityNeverExceedsTheStock_data();
    void exitQuantityNeverExceedsTheStock();
    void countDifferenceNeedsAProductAndACount_data();
    void countDifferenceNeedsAProductAndACount();
    void effectiveInstantKeepsWhatWasNotPicked();
    void effectiveDatesRunFiveYearsBackToNextYear();
};

void StockFormRulesTest::exitQuantityNeverExceedsTheStock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stock");
    QTest::addColumn<bool>("allowed");
    // Empty text passes, so the field can be cleared before something else is typed.
    QTest::newRow("empty") << QString() << 5.0 << true;
    QTest::newRow("the whole stock") << QStringLiteral("5") << 5.0 << true;
    QTest::newRow("one more than the stock") << QStringLiteral("6") << 5.0 << false;
    // 5,01 reads as 5.01, which is over the stock of 5.
    QTest::newRow("a fraction over the stock") << QStringLiteral("5,01") << 5.0 << false;
    QTest::newRow("a decimal point") << QStringLiteral("2.5") << 5.0 << true;
    // A trailing comma passes, so a decimal can be typed one key at a time.
    QTest::newRow("a decimal comma being typed") << QStringLiteral("2,") << 5.0 << true;
    QTest::newRow("thousands in pt-BR") << QStringLiteral("1.200,5") << 1200.0 << false;
    QTest::newRow("a letter") << QStringLiteral("2a") << 5.0 << false;
    QTest::newRow("a minus sign") << QStringLiteral("-1") << 5.0 << false;
    QTest::newRow("a space") << QStringLiteral("1 ") << 5.0 << false;
    // With a stock of 0, only 0 passes.
    QTest::newRow("no product: zero") << QStringLiteral("0") << 0.0 << true;
    QTest::newRow("no product: anything more") << QStringLiteral("1") << 0.0 << false;
}

void StockFormRulesTest::exitQuantityNeverExceedsTheStock()
{
    QFETCH(QString, text);
    QFETCH(double, stock);
    QFETCH(bool, allowed);
    QCOMPARE(exitQuantityAllowed(text, stock), allowed);
}

void StockFormRulesTest::countDifferenceNeedsAProductAndACount_data()
{
    QTest::addColumn<std::optional<double>>("stock");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<std::optional<double>>("difference");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a loss") << std::optional<double>(10) << QStringLiteral("7")
                            << std::optional<double>(-3) << QStringLiteral("-3");
    // Spaces are trimmed and the comma is read as the decimal mark; a fractional gain shows its
    // sign and three decimals.
    QTest::newRow("a gain") << std::optional<double>(10) << QStringLiteral(" 12,5 ")
                            << std::optional<double>(2.5) << QStringLiteral("+2,500");
    // No difference shows as a bare 0, with no sign.
    QTest::newRow("the same") << std::optional<double>(10) << QStringLiteral("10")
                              << std::optional<double>(0) << QStringLiteral("0");
    QTest::newRow("counted none") << std::optional<double>(4) << QStringLiteral("0")
                                  << std::optional<double>(-4) << QStringLiteral("-4");
    // Without a stock there is no difference, and so no text either.
    QTest::newRow("no product") << std::optional<double>() << QStringLiteral("7")
                                << std::optional<double>() << QString();
    QTest::newRow("no count") << std::optional<double>(10) << QString() << std::optional<double>()
                              << QString();
    // A negative count gives no difference at all.
    QTest::newRow("a negative count") << std::optional<double>(10) << QStringLiteral("-2")
                                      << std::optional<double>() << QString();
    QTest::newRow("not a number") << std::optional<double>(10) << QStringLiteral("sete")
                                  << std::optional<double>() << QString();
}

void StockFormRulesTest::countDifferenceNeedsAProductAndACount()
{
    QFETCH(std::optional<double>, stock);
    QFETCH(QString, counted);
    QFETCH(std::optional<double>, difference);
    QFETCH(QString, shown);
    const std::optional<double> result = countDifference(stock, counted);
    QCOMPARE(result, difference);
    // The text is checked only when a difference exists.
    if (result)
        QCOMPARE(differenceText(*result), shown);
}

void StockFormRulesTest::effectiveInstantKeepsWhatWasNotPicked()
{
    // Now has 41 seconds, and the expected values show them dropped.
    const QDateTime now(QDate(2026, 3, 10), QTime(14, 25, 41));
    const QDateTime chosen(QDate(2026, 2, 1), QTime(8, 5));
    const QDate picked(2026, 1, 20);
    struct Case
    {
        const char *label;
        std::optional<QDateTime> chosen;
        std::optional<QDate> date;
        std::optional<QTime> time;
        std::optional<QDateTime> expected;
    };
    const QList<Case> cases{
        {"date cancelled, nothing chosen", std::nullopt, std::nullopt, QTime(9, 0), std::nullopt},
        {"date cancelled keeps the choice", chosen, std::nullopt, QTime(9, 0), chosen},
        {"date and time", std::nullopt, picked, QTime(9, 30), QDateTime(picked, QTime(9, 30))},
        // Seconds of now are dropped: the pickers deal in minutes.
        {"time cancelled, nothing chosen: now's hour and minute", std::nullopt, picked,
         std::nullopt, QDateTime(picked, QTime(14, 25))},
        {"time cancelled keeps the chosen hour and minute", chosen, picked, std::nullopt,
         QDateTime(picked, QTime(8, 5))},
    };
    // Each case names itself in the failure message.
    for (const Case &c : cases)
        QVERIFY2(pickedInstant(c.chosen, now, c.date, c.time) == c.expected, c.label);
}

void StockFormRulesTest::effectiveDatesRunFiveYearsBackToNextYear()
{
    // From 15 Dec 2026 the range starts on 1 Jan 2021, five years back at the start of the year,
    // and ends on 1 Jan 2027, the start of the next year.
    QCOMPARE(firstEffectiveDate(QDate(2026, 12, 15)), QDate(2021, 1, 1));
    QCOMPARE(lastEffectiveDate(QDate(2026, 12, 15)), QDate(2027, 1, 1));
}

VENDIMO_TEST_MAIN(StockFormRulesTest, QCoreApplication)
#include "stock_form_rules_test.moc"
