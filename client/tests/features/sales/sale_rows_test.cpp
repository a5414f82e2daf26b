/*
 * Checks the texts sale_rows builds from sale JSON: a line's quantity, unit price, discount and,
 * only for users allowed to see costs, the unit margin; the sale margin over cost; and how the
 * list filter counts its set fields and turns dates into a whole-day query. Every case first
 * parses JSON through SaleItem::fromJson or Sale::fromJson, so it also covers numbers sent as
 * strings.
 */
#include "features/sales/sale_rows.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

// What the sales list and the sale detail write for a sale's lines, profit and filter.
class SaleRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void lineDetailAddsDiscountAndMargin_data();
    void lineDetailAddsDiscountAndMargin();
    void marginNeedsACost_data();
    void marginNeedsACost();
    void filterCoversWholeDays();
};

void SaleRowsTest::lineDetailAddsDiscountAndMargin_data()
{
    QTest::addColumn<QJsonObject>("line");
    QTest::addColumn<bool>("viewCosts");
    QTest::addColumn<QString>("detail");
    const QJsonObject plain{{"quantity", 2}, {"unit_price", 10.1}};
    QJsonObject discounted = plain;
    discounted.insert("discount", 1.5);
    // The margin is per unit: 10,10 − 7,30 = 2,80, neither multiplied by the quantity 2 nor
    // reduced by the discount.
    QJsonObject costed = discounted;
    costed.insert("unit_cost", 7.3);
    // Quantity arrives as the string "1.5" and prints with three decimals. A cost of 9 over a
    // price of 8 gives a margin of -1,00.
    const QJsonObject weighed{{"quantity", "1.5"}, {"unit_price", 8}, {"unit_cost", 9}};
    QTest::newRow("plain") << plain << true << "2 × R$ 10,10";
    QTest::newRow("discount") << discounted << true << "2 × R$ 10,10 • desc. R$ 1,50";
    // 10,10 − 7,30 on the decimal values, not 2,7999...
    QTest::newRow("margin for who sees costs")
        << costed << true << "2 × R$ 10,10 • desc. R$ 1,50 • margem R$ 2,80";
    QTest::newRow("no margin without the permission")
        << costed << false << "2 × R$ 10,10 • desc. R$ 1,50";
    QTest::newRow("fraction and a loss") << weighed << true << "1,500 × R$ 8,00 • margem R$ -1,00";
}

void SaleRowsTest::lineDetailAddsDiscountAndMargin()
{
    QFETCH(QJsonObject, line);
    QFETCH(bool, viewCosts);
    QFETCH(QString, detail);
    QCOMPARE(sale_rows::lineDetail(SaleItem::fromJson(line), viewCosts), detail);
}

// The margin is profit over cost: (100 − 80) / 80 = 25,0 % and (45 − 60) / 60 = −25,0 %. A zero
// cost yields no text.
void SaleRowsTest::marginNeedsACost_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("margin");
    QTest::newRow("quarter over cost") << 100.0 << 80.0 << "25,0%";
    QTest::newRow("sold below cost") << 45.0 << 60.0 << "-25,0%";
    QTest::newRow("no cost") << 100.0 << 0.0 << "";
}

void SaleRowsTest::marginNeedsACost()
{
    QFETCH(double, total);
    QFETCH(double, cost);
    QFETCH(QString, margin);
    const Sale sale = Sale::fromJson({{"id", "s"}, {"total", total}, {"total_cost", cost}});
    QCOMPARE(sale_rows::marginText(sale).value_or(QString()), margin);
}

// Start, end and a minimum of 0 each count, so activeCount is 3; a zero minimum is active because
// it is set. A one-day range becomes 00:00 to 23:59:59 in local time.
void SaleRowsTest::filterCoversWholeDays()
{
    sale_rows::SalesFilter filter;
    QCOMPARE(filter.activeCount(), 0);
    filter.start = QDate(2025, 3, 5);
    filter.end = QDate(2025, 3, 5);
    filter.minTotal = 0;
    const SaleFilter query = filter.toQuery();
    QCOMPARE(filter.activeCount(), 3);
    QCOMPARE(query.start, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    QCOMPARE(query.end, QDateTime(QDate(2025, 3, 5), QTime(23, 59, 59)));
    QCOMPARE(query.start->timeSpec(), Qt::LocalTime);
    QCOMPARE(query.minTotal, std::optional<double>(0));
    QVERIFY(!query.maxTotal);
    QVERIFY(query.status.isEmpty());
}

VENDIMO_TEST_MAIN(SaleRowsTest, QCoreApplication)
#include "sale_rows_test.moc"
