/*
 * Checks the promotion rules as table-driven Qt tests: the price a discount produces, the
 * start-inclusive and end-exclusive validity window, how bestPromotionFor breaks ties, how
 * effectiveSalePrice applies the winner, and how fromJson reads list rows and older single-product
 * rows. Every time check runs against the fixed instant now, so results never depend on the clock.
 * The promotion helper builds one valid baseline, and each row changes only the fields it is
 * about.
 */
#include "shared/models/product.h"
#include "shared/models/promotion.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

// Fixed reference instant in UTC; every offset in these tests is counted from it, so the results
// do not depend on the wall clock or the local zone.
const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

QDateTime daysFromNow(int days)
{
    return now.addDays(days);
}

// A valid value promotion of 1,00 for the listed products (all products without a list).
Promotion promotion(const QString &id, const QStringList &products, int createdDaysAgo)
{
    Promotion p;
    p.id = id;
    p.name = id;
    p.discountValue = 1;
    // An empty list marks the promotion as covering every product; the tie-break rows build their
    // all-products candidates this way.
    p.appliesToAllProducts = products.isEmpty();
    p.productIds = products;
    // Starting thirty days back makes the promotion valid at now; endsAt stays unset, which the
    // validity test shows means the promotion has no end.
    p.startsAt = daysFromNow(-30);
    // A negative createdDaysAgo leaves createdAt unset, which models rows that carry no creation
    // time.
    if (createdDaysAgo >= 0)
        p.createdAt = daysFromNow(-createdDaysAgo);
    return p;
}

} // namespace

class PromotionRuleTest : public QObject
{
    Q_OBJECT

private slots:
    void priceForDiscounts_data();
    void priceForDiscounts();
    void validityStartsInclusiveEndsExclusive_data();
    void validityStartsInclusiveEndsExclusive();
    void bestPromotionTieBreaks_data();
    void bestPromotionTieBreaks();
    void effectiveSalePriceUsesTheWinner();
    void readsListRowsAndOlderRows();
};

// Results are expected in whole cents, for example 19,99 less 10% is 17.991, expected as 17.99,
// and 10,10 less 5% is 9.595, expected as 9.60 because the half cent rounds up; a value discount
// larger than the price floors at zero.
void PromotionRuleTest::priceForDiscounts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("productId");
    QTest::addColumn<double>("promoPrice");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("expected");
    QTest::newRow("ten per cent of 19,99") << "percent" << 10.0 << "" << 0.0 << 19.99 << 17.99;
    QTest::newRow("five per cent of 10,10 rounds the half cent up")
        << "percent" << 5.0 << "" << 0.0 << 10.10 << 9.60;
    QTest::newRow("value discount") << "value" << 2.5 << "" << 0.0 << 10.0 << 7.5;
    QTest::newRow("value larger than the price is free")
        << "value" << 5.0 << "" << 0.0 << 3.0 << 0.0;
    QTest::newRow("value discount in exact cents") << "value" << 0.1 << "" << 0.0 << 0.3 << 0.2;
    // With productId and promoPrice set, the price is expected to be promoPrice itself, 7.5,
    // whatever the base (here 100).
    QTest::newRow("older single-product shape ignores the base")
        << "value" << 7.5 << "p1" << 7.5 << 100.0 << 7.5;
}

// Only the row's fields are set; every other field keeps the default Promotion value.
void PromotionRuleTest::priceForDiscounts()
{
    QFETCH(QString, type);
    QFETCH(double, value);
    QFETCH(QString, productId);
    QFETCH(double, promoPrice);
    QFETCH(double, base);
    QFETCH(double, expected);
    Promotion p;
    p.discountType = type;
    p.discountValue = value;
    p.productId = productId;
    p.promoPrice = promoPrice;
    QCOMPARE(p.priceFor(base), expected);
}

// Offsets are seconds added to now, so a start of +1 lies in the future and makes the promotion
// invalid, while an end of 0 equals now and is already excluded.
void PromotionRuleTest::validityStartsInclusiveEndsExclusive_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("startOffsetSeconds");
    QTest::addColumn<int>("endOffsetSeconds");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exactly at the start") << true << 0 << 3600 << true;
    QTest::newRow("a second before the start") << true << 1 << 3600 << false;
    QTest::newRow("exactly at the end") << true << -3600 << 0 << false;
    QTest::newRow("a second before the end") << true << -3600 << 1 << true;
    QTest::newRow("inactive inside its period") << false << -3600 << 3600 << false;
    // An equal start and end give an empty period, so no instant can be valid.
    QTest::newRow("start and end on the same instant") << true << 0 << 0 << false;
}

void PromotionRuleTest::validityStartsInclusiveEndsExclusive()
{
    QFETCH(bool, active);
    QFETCH(int, startOffsetSeconds);
    QFETCH(int, endOffsetSeconds);
    QFETCH(bool, valid);
    Promotion p;
    p.isActive = active;
    p.startsAt = now.addSecs(startOffsetSeconds);
    p.endsAt = now.addSecs(endOffsetSeconds);
    QCOMPARE(p.isValidAt(now), valid);

    // With neither bound set, validity is expected to follow only isActive, so an unset bound
    // counts as unbounded.
    Promotion open;
    open.isActive = active;
    QCOMPARE(open.isValidAt(now), active);
}

// Each row lists candidates in order and the id expected to win for p1, or empty when none
// applies. Expired candidates drop out first. A named product beats all-products whatever the
// order or age. Among named ones the later createdAt wins, a missing date counts as the oldest
// (undated loses to one made 300 days ago), and on a tie the earlier entry in the list stays.
void PromotionRuleTest::bestPromotionTieBreaks_data()
{
    QTest::addColumn<QList<Promotion>>("promotions");
    QTest::addColumn<QString>("winner");
    const QStringList mine{QStringLiteral("p1")};
    QTest::newRow("named product beats a later all-products one")
        << QList<Promotion>{promotion("all", {}, 1), promotion("named", mine, 20)} << "named";
    QTest::newRow("named product is never replaced by all-products")
        << QList<Promotion>{promotion("named", mine, 20), promotion("all", {}, 1)} << "named";
    QTest::newRow("later creation wins among named ones")
        << QList<Promotion>{promotion("old", mine, 10), promotion("new", mine, 2)} << "new";
    QTest::newRow("equal creation keeps list order")
        << QList<Promotion>{promotion("first", mine, 5), promotion("second", mine, 5)} << "first";
    QTest::newRow("missing creation counts as the oldest")
        << QList<Promotion>{promotion("undated", mine, -1), promotion("dated", mine, 300)}
        << "dated";
    QTest::newRow("neither dated: the first stays")
        << QList<Promotion>{promotion("a", mine, -1), promotion("b", mine, -1)} << "a";
    QTest::newRow("another product's promotion does not apply")
        << QList<Promotion>{promotion("other", {QStringLiteral("p2")}, 1)} << "";
    Promotion expired = promotion("expired", mine, 1);
    expired.endsAt = daysFromNow(-1);
    QTest::newRow("an expired named one loses to a valid all-products one")
        << QList<Promotion>{expired, promotion("all", {}, 5)} << "all";
    // appliesToAllProducts is false and productIds is empty, but productId names p1; this older
    // shape must still count as naming the product.
    Promotion older = promotion("older", {}, 3);
    older.appliesToAllProducts = false;
    older.productId = QStringLiteral("p1");
    QTest::newRow("older single-product shape counts as named")
        << QList<Promotion>{promotion("all", {}, 1), older} << "older";
}

void PromotionRuleTest::bestPromotionTieBreaks()
{
    QFETCH(QList<Promotion>, promotions);
    QFETCH(QString, winner);
    // An empty optional means nothing applied; it is compared as an empty id so that every row
    // shares one check.
    const std::optional<Promotion> best = bestPromotionFor(promotions, QStringLiteral("p1"), now);
    QCOMPARE(best ? best->id : QString(), winner);
}

// With no promotions the sale price stays 10. With both candidates, the named 25% wins over the
// all-products 1,00 discount: 10 × 0.75 = 7.5 rather than 10 − 1 = 9.
void PromotionRuleTest::effectiveSalePriceUsesTheWinner()
{
    Product product;
    product.id = QStringLiteral("p1");
    product.salePrice = 10;
    QCOMPARE(effectiveSalePrice(product, {}, now), 10.0);
    Promotion percent = promotion("percent", {QStringLiteral("p1")}, 1);
    percent.discountType = QStringLiteral("percent");
    percent.discountValue = 25;
    QCOMPARE(effectiveSalePrice(product, {promotion("all", {}, 0), percent}, now), 7.5);
}

// Of the promotion_products entries, only objects with a non-empty product_id survive, so the
// empty id and the bare string are dropped, leaving p1. isActive is expected to be true although
// the JSON never sets it.
void PromotionRuleTest::readsListRowsAndOlderRows()
{
    const Promotion listed = Promotion::fromJson(QJsonDocument::fromJson(R"({
        "id":"x","name":"Semana","discount_type":"percent","discount_value":7.5,
        "is_unlimited":true,"applies_to_all_products":false,"product_names":["Café","Açúcar"],
        "promotion_products":[{"product_id":"p1"},{"product_id":""},"junk"],
        "created_at":"2026-06-01T03:00:00Z","product":{"name":"ignored"}})")
                                                .object());
    QCOMPARE(listed.productIds, QStringList{QStringLiteral("p1")});
    QCOMPARE(listed.productNames, (QStringList{QStringLiteral("Café"), QStringLiteral("Açúcar")}));
    QVERIFY(listed.isActive);
    QVERIFY(listed.isUnlimited);
    QCOMPARE(listed.discountValue, 7.5);

    // An older row has no discount_type and a null discount_value; the type is expected to become
    // value, and the amount to be taken from promo_price.
    const Promotion older = Promotion::fromJson(
        QJsonDocument::fromJson(R"({"id":"o","product_id":"p1","promo_price":7.5,)"
                                R"("discount_value":null})")
            .object());
    QCOMPARE(older.discountType, QStringLiteral("value"));
    QCOMPARE(older.discountValue, 7.5);
    // 7.5 rather than 20 − 7.5 = 12.5 shows that the older shape prices at promo_price instead of
    // subtracting it.
    QCOMPARE(older.priceFor(20.0), 7.5);
}

VENDIMO_TEST_MAIN(PromotionRuleTest, QCoreApplication)
#include "promotion_rule_test.moc"
