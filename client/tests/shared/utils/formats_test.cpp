/*
 * Pins the pt-BR text formats for money, dates, quantities and cent masks, and the parsers that
 * read them back. Money takes the "R$ " prefix, dot thousands groups and comma decimals, and
 * rounds half away from zero on the exact binary value. The dash "—" stands for missing or invalid
 * input in money and date output. parseDecimalPt and parseMaskedMoney return an empty optional
 * when text can't be read. The last slot ties moneyMaskFromValue to parseMaskedMoney, so a masked
 * amount reads back as its value rounded to cents.
 */
#include "shared/utils/formats.h"

#include "support/test_main.h"

#include <QCoreApplication>

#include <limits>

class FormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void formatMoneyWritesBrazilianReais_data();
    void formatMoneyWritesBrazilianReais();
    void formatDateWritesDayMonthYear_data();
    void formatDateWritesDayMonthYear();
    void formatDateTimeWritesMinutesWithoutSeconds();
    void formatQtyWritesWholeOrThreeDecimals_data();
    void formatQtyWritesWholeOrThreeDecimals();
    void parseDecimalPtReadsCommaOrDot_data();
    void parseDecimalPtReadsCommaOrDot();
    void maskCentsGroupsWithoutSign_data();
    void maskCentsGroupsWithoutSign();
    void moneyMaskRoundTripsThroughParse_data();
    void moneyMaskRoundTripsThroughParse();
};

void FormatsTest::formatMoneyWritesBrazilianReais_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "R$ 0,00";
    QTest::newRow("thousands") << 1234.56 << "R$ 1.234,56";
    QTest::newRow("million") << 1000000.0 << "R$ 1.000.000,00";
    // The minus sign comes after the currency prefix, not before it.
    QTest::newRow("negative sign after currency") << -1234.5 << "R$ -1.234,50";
    // -0.001 rounds to zero cents, yet the row still expects the minus sign. A true -0.0, on the
    // next row, shows no sign.
    QTest::newRow("negative rounding to zero keeps sign") << -0.001 << "R$ -0,00";
    QTest::newRow("negative zero has no sign") << -0.0 << "R$ 0,00";
    // Rounding happens before grouping: 999.999 becomes 1000.00, which then takes a thousands dot.
    QTest::newRow("rounds up into next thousand") << 999.999 << "R$ 1.000,00";
    // 0.125 is exact in binary: a true tie, rounded away from zero (not to even).
    QTest::newRow("exact tie away from zero") << 0.125 << "R$ 0,13";
    QTest::newRow("negative exact tie away from zero") << -0.375 << "R$ -0,38";
    // 1.005 is stored as 1.00499999999999989...: the exact value rounds down.
    QTest::newRow("below-half binary value rounds down") << 1.005 << "R$ 1,00";
    QTest::newRow("hundreds no separator") << 999.0 << "R$ 999,00";
    // Twelve integer digits are grouped in fours of threes with no loss of the cents.
    QTest::newRow("large amount") << 123456789012.34 << "R$ 123.456.789.012,34";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—";
}

void FormatsTest::formatMoneyWritesBrazilianReais()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatMoney(value), expected);
}

void FormatsTest::formatDateWritesDayMonthYear_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");
    // The time of day is dropped, and 23:59 does not spill into the next day.
    QTest::newRow("padded day and month")
        << QDateTime(QDate(2025, 3, 5), QTime(23, 59)) << "05/03/2025";
    // The year is written with as many digits as it has, so a three-digit year stays three digits.
    QTest::newRow("year below 1000 not padded") << QDateTime(QDate(900, 1, 1), QTime(0, 0))
                                                << "01/01/900";
    // An invalid QDateTime inside an engaged optional still prints the dash.
    QTest::newRow("invalid is none") << QDateTime() << "—";
}

void FormatsTest::formatDateWritesDayMonthYear()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(formatDate(std::optional<QDateTime>(value)), expected);
}

void FormatsTest::formatDateTimeWritesMinutesWithoutSeconds()
{
    // Seconds are cut, not rounded: 09:07:59 shows as 09:07.
    QCOMPARE(formatDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 59))),
             QStringLiteral("05/03/2025 09:07"));
    QCOMPARE(formatDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 0))),
             QStringLiteral("31/12/2025 23:00"));
    // An empty optional date-time and an empty optional QDate both print the dash.
    QCOMPARE(formatDateTime(std::nullopt), QStringLiteral("—"));
    QCOMPARE(formatDate(std::optional<QDate>()), QStringLiteral("—"));
}

void FormatsTest::formatQtyWritesWholeOrThreeDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 3.0 << "3";
    // Quantities take no thousands separator: 1500 stays 1500.
    QTest::newRow("whole without grouping") << 1500.0 << "1500";
    QTest::newRow("two point zero") << 2.0 << "2";
    QTest::newRow("fraction") << 1.5 << "1,500";
    QTest::newRow("eighth") << 0.125 << "0,125";
    // 7/3 is 2.3333..., and three decimals keep 2,333.
    QTest::newRow("repeating") << 7.0 / 3.0 << "2,333";
    // 2.0004 is not whole, so it keeps three decimals even though they show as 2,000.
    QTest::newRow("near whole keeps decimals") << 2.0004 << "2,000";
    QTest::newRow("negative whole") << -4.0 << "-4";
    QTest::newRow("negative fraction") << -0.25 << "-0,250";
    // Negative zero counts as whole and prints without a sign.
    QTest::newRow("negative zero") << -0.0 << "0";
}

void FormatsTest::formatQtyWritesWholeOrThreeDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatQty(value), expected);
}

void FormatsTest::parseDecimalPtReadsCommaOrDot_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<double>("expected");
    // With no comma in the text, a dot is read as the decimal point, so "1.234" is one and a bit
    // rather than 1234.
    QTest::newRow("dot without comma is decimal point") << "1.234" << true << 1.234;
    // Once a comma is present, dots are thousands separators and the comma is the decimal point.
    QTest::newRow("grouped with comma") << "1.234,00" << true << 1234.0;
    QTest::newRow("grouped with fraction") << "1.234,5" << true << 1234.5;
    QTest::newRow("comma decimal") << "0,75" << true << 0.75;
    QTest::newRow("dot decimal") << "1.5" << true << 1.5;
    QTest::newRow("trimmed") << "  12,3  " << true << 12.3;
    QTest::newRow("negative") << "-3,5" << true << -3.5;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    // More than one comma is rejected rather than guessed at.
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    // Words that a float parser might take as NaN or infinity are refused.
    QTest::newRow("not a number word") << "nan" << false << 0.0;
    QTest::newRow("infinity word") << "inf" << false << 0.0;
}

void FormatsTest::parseDecimalPtReadsCommaOrDot()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    QFETCH(double, expected);
    const std::optional<double> value = parseDecimalPt(text);
    QCOMPARE(value.has_value(), parsed);
    // The expected column is read only for rows that parse; for failed rows only the empty
    // optional is checked.
    if (parsed)
        QCOMPARE(*value, expected);
}

void FormatsTest::maskCentsGroupsWithoutSign_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    // Two decimals and at least one integer digit are shown, so 0 is 0,00 and 5 is 0,05.
    QTest::newRow("zero") << qint64(0) << "0,00";
    QTest::newRow("five cents") << qint64(5) << "0,05";
    QTest::newRow("one real") << qint64(100) << "1,00";
    QTest::newRow("thousands") << qint64(123456) << "1.234,56";
    QTest::newRow("twelve digits") << qint64(999999999999) << "9.999.999.999,99";
    // The mask shows only the magnitude, so negative cents lose their sign.
    QTest::newRow("negative drops sign") << qint64(-123456) << "1.234,56";
    // The most negative qint64 has no positive counterpart in qint64, so negating it would
    // overflow. The row expects its magnitude, 9223372036854775808 cents, to be printed in full.
    QTest::newRow("most negative does not overflow")
        << std::numeric_limits<qint64>::min() << "92.233.720.368.547.758,08";
}

void FormatsTest::maskCentsGroupsWithoutSign()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(maskCents(cents), expected);
}

void FormatsTest::moneyMaskRoundTripsThroughParse_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("masked");
    QTest::newRow("cents") << 0.05 << "0,05";
    QTest::newRow("thousands") << 1234.56 << "1.234,56";
    QTest::newRow("zero") << 0.0 << "0,00";
}

void FormatsTest::moneyMaskRoundTripsThroughParse()
{
    QFETCH(double, value);
    QFETCH(QString, masked);
    QCOMPARE(moneyMaskFromValue(value), masked);
    const std::optional<double> parsed = parseMaskedMoney(masked);
    QVERIFY(parsed.has_value());
    // The expected parse is the value rounded to cents, matching the two decimals of the mask.
    QCOMPARE(*parsed, std::round(value * 100) / 100);
    // A prefix with a lone comma has no digits and must not parse, not even as zero.
    QVERIFY(!parseMaskedMoney(QStringLiteral("R$ ,")).has_value());
    // The "R$ " prefix and the grouping dots are skipped when parsing.
    QCOMPARE(parseMaskedMoney(QStringLiteral("R$ 1.234,56")), std::optional<double>(1234.56));
}

VENDIMO_TEST_MAIN(FormatsTest, QCoreApplication)
#include "formats_test.moc"
