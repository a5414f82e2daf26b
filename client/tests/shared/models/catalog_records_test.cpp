/*
 * Checks how catalog rows from the backend become typed records: the lenient number and date
 * readers, and the image list that several helpers derive from a product row. It also covers
 * product defaults, the embedded sector and suppliers, the margin figures, and the sector, unit
 * and supplier registers. Missing or mistyped values mostly become defaults or empty optionals. A
 * non-text id and a supplier embed of the wrong type throw StateError instead.
 */
#include "shared/errors/state_error.h"
#include "shared/models/catalog_registers.h"
#include "shared/models/catalog_values.h"
#include "shared/models/product.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

// Parses a JSON literal into an object; text that is not a JSON object gives an empty object.
QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class CatalogRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void asDoubleReadsWhateverTheRowHolds_data();
    void asDoubleReadsWhateverTheRowHolds();
    void imagesComeOutInSortOrder_data();
    void imagesComeOutInSortOrder();
    void productReadsDefaultsAndEmbeds();
    void productMarginsFollowTheCostBasis_data();
    void productMarginsFollowTheCostBasis();
    void productWithoutTextIdIsATypeError();
    void instantsWithMicrosecondsAndZonesAreRead();
    void registersReadTheirRows();
};

void CatalogRecordsTest::asDoubleReadsWhateverTheRowHolds_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.0;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
    QTest::newRow("number") << QJsonValue(3.25) << 3.25;
    // Numeric text is parsed, while non-numeric text and booleans give 0, the same as a missing or
    // null value.
    QTest::newRow("decimal text") << QJsonValue(QStringLiteral("12.5")) << 12.5;
    QTest::newRow("text that is no number") << QJsonValue(QStringLiteral("doze")) << 0.0;
    QTest::newRow("boolean") << QJsonValue(true) << 0.0;
}

void CatalogRecordsTest::asDoubleReadsWhateverTheRowHolds()
{
    QFETCH(QJsonValue, value);
    QFETCH(double, expected);
    QCOMPARE(asDouble(value), expected);
}

void CatalogRecordsTest::imagesComeOutInSortOrder_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("no images key") << QByteArray(R"({"id":"p"})") << QStringList();
    // A null sort order counts as 0, so "a" comes first, then "b" at 1 and "c" at 2.
    QTest::newRow("null sort order counts as zero")
        << QByteArray(R"({"product_images":[{"image_path":"c","sort_order":2},)"
                      R"({"image_path":"a","sort_order":null},{"image_path":"b","sort_order":1}]})")
        << QStringList{"a", "b", "c"};
    // 1.9 truncates to 1 and ties with "y"; the sort is stable, so "x", earlier in the row, stays
    // before "y", with "z" at 0 leading.
    QTest::newRow("fractions truncate; ties keep row order")
        << QByteArray(R"({"product_images":[{"image_path":"x","sort_order":1.9},)"
                      R"({"image_path":"y","sort_order":1},{"image_path":"z","sort_order":0}]})")
        << QStringList{"z", "x", "y"};
    QTest::newRow("pictures without a path are skipped")
        << QByteArray(R"({"product_images":[{"image_path":null,"sort_order":0},)"
                      R"({"sort_order":1},{"image_path":"b","sort_order":2}]})")
        << QStringList{"b"};
}

void CatalogRecordsTest::imagesComeOutInSortOrder()
{
    QFETCH(QByteArray, row);
    QFETCH(QStringList, paths);
    const QJsonObject json = objectOf(row.constData());
    QCOMPARE(imagePathsOf(json), paths);
    QJsonObject withId = json;
    withId.insert(QStringLiteral("id"), QStringLiteral("p"));
    // Product::fromJson needs a text id, so one is added before checking that it reads the same
    // image order.
    QCOMPARE(Product::fromJson(withId).imagePaths, paths);
    // The cover is the first sorted path, or none when the list is empty.
    const std::optional<QString> cover = coverPathOf(json);
    QCOMPARE(cover.has_value(), !paths.isEmpty());
    if (cover)
        QCOMPARE(*cover, paths.first());
    // withSortedImages rewrites the embedded array in order, so reading it again must give the
    // same list.
    const QJsonArray sorted = withSortedImages(json).value(QLatin1String("product_images")).toArray();
    QCOMPARE(imagePathsOf(QJsonObject{{"product_images", sorted}}), paths);
    // A value that is not an object yields an empty list rather than failing.
    QCOMPARE(imagePathsOf(QJsonValue(QStringLiteral("not a row"))), QStringList());
}

void CatalogRecordsTest::productReadsDefaultsAndEmbeds()
{
    // A row holding only an id fills defaults: status "active", cost method "avg", no purchase
    // price or cover, and not shown in the catalog.
    const Product bare = Product::fromJson(objectOf(R"({"id":"p1"})"));
    QCOMPARE(bare.name, QString());
    QCOMPARE(bare.status, QStringLiteral("active"));
    QVERIFY(bare.isActive());
    QCOMPARE(bare.costMethod, QStringLiteral("avg"));
    QVERIFY(!bare.purchasePrice.has_value());
    QVERIFY(!bare.coverPath().has_value());
    QVERIFY(!bare.showInCatalog);

    const Product full = Product::fromJson(objectOf(R"({
        "id":"p2","name":"Café","current_stock":"12.5","min_stock":2,"sale_price":19.9,
        "purchase_price":null,"status":"inactive","sector":{"name":"Mercearia"},
        "product_suppliers":[{"supplier":{"id":"s1","name":"Atacado","trade_name":null}},
                             {"supplier":{"id":"","name":"sem id"}}],
        "created_at":"2026-03-04T10:00:00+00:00","show_in_catalog":true})"));
    QCOMPARE(full.currentStock, 12.5);
    QCOMPARE(full.sectorName, std::optional<QString>(QStringLiteral("Mercearia")));
    QVERIFY(!full.isActive());
    // The supplier with an empty id is dropped, so only one of the two embedded suppliers remains.
    QCOMPARE(full.suppliers.size(), 1);
    QCOMPARE(full.suppliers.first().name, QStringLiteral("Atacado"));
    QVERIFY(!full.purchasePrice.has_value());
    QVERIFY(full.createdAt.has_value());
    QVERIFY(full.showInCatalog);
    QCOMPARE(costMethodLabel(QStringLiteral("avg")), QStringLiteral("Média ponderada"));
    QCOMPARE(costMethodLabel(QStringLiteral("fifo")), QStringLiteral("FIFO"));
}

void CatalogRecordsTest::productMarginsFollowTheCostBasis_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QVariant>("margin");
    QTest::addColumn<QVariant>("marginPercent");
    // The cost basis is avg_cost when present, otherwise purchase_price. The margin is sale price
    // minus cost, and the percentage is margin over cost times 100, so 10 and 8 give 2 and 25.
    QTest::newRow("no cost at all") << QByteArray(R"({"id":"p","sale_price":10})") << QVariant()
                                    << QVariant();
    QTest::newRow("purchase price only")
        << QByteArray(R"({"id":"p","sale_price":10,"purchase_price":8})") << QVariant(2.0)
        << QVariant(25.0);
    QTest::newRow("average cost wins over purchase price")
        << QByteArray(R"({"id":"p","sale_price":10,"purchase_price":8,"avg_cost":5})")
        << QVariant(5.0) << QVariant(100.0);
    // With a zero average cost the margin is 10 − 0, but the percentage would divide by zero and
    // is absent.
    QTest::newRow("zero average cost: margin but no percentage")
        << QByteArray(R"({"id":"p","sale_price":10,"purchase_price":5,"avg_cost":0})")
        << QVariant(10.0) << QVariant();
    // A zero sale price gives no margin, yet the percentage is still computed: (0 − 5) / 5 × 100 =
    // −100.
    QTest::newRow("free product: no margin")
        << QByteArray(R"({"id":"p","sale_price":0,"purchase_price":5})") << QVariant()
        << QVariant(-100.0);
}

void CatalogRecordsTest::productMarginsFollowTheCostBasis()
{
    QFETCH(QByteArray, row);
    QFETCH(QVariant, margin);
    QFETCH(QVariant, marginPercent);
    const Product product = Product::fromJson(objectOf(row.constData()));
    const auto asVariant = [](std::optional<double> value) {
        return value ? QVariant(*value) : QVariant();
    };
    QCOMPARE(asVariant(product.margin()), margin);
    QCOMPARE(asVariant(product.marginPercent()), marginPercent);
}

void CatalogRecordsTest::productWithoutTextIdIsATypeError()
{
    // A numeric id and a supplier embed given as text instead of an object both throw rather than
    // being defaulted.
    QVERIFY_THROWS_EXCEPTION(StateError, Product::fromJson(objectOf(R"({"id":5})")));
    QVERIFY_THROWS_EXCEPTION(StateError,
                             Product::fromJson(objectOf(
                                 R"({"id":"p","product_suppliers":[{"supplier":"s1"}]})")));
}

void CatalogRecordsTest::instantsWithMicrosecondsAndZonesAreRead()
{
    const std::optional<QDateTime> instant =
        instantOf(QJsonValue(QStringLiteral("2026-12-15T12:30:05.123456+00:00")));
    QVERIFY(instant.has_value());
    // Microseconds are cut to milliseconds, .123456 becoming 123 ms, and the offset is applied
    // when converting to UTC.
    QCOMPARE(instant->toUTC(), QDateTime(QDate(2026, 12, 15), QTime(12, 30, 5, 123),
                                         Qt::UTC));
    QVERIFY(!instantOf(QJsonValue(QStringLiteral("ontem"))).has_value());
    QVERIFY(!instantOf(QJsonValue()).has_value());
}

void CatalogRecordsTest::registersReadTheirRows()
{
    // The second argument sets isProductSector; status defaults to active when the row has none.
    const Sector withdrawal = Sector::fromJson(objectOf(R"({"id":"s","name":"Copa"})"), false);
    QVERIFY(!withdrawal.isProductSector);
    QVERIFY(withdrawal.isActive());

    const Unit kilo = Unit::fromJson(objectOf(
        R"({"id":"u","name":"Quilograma","symbol":"kg","allows_decimal":true,"is_system":true,)"
        R"("organization_id":null})"));
    QVERIFY(kilo.isSystem);
    QVERIFY(kilo.allowsDecimal);
    // The label adds the symbol in parentheses, and is the name alone for a row with no symbol.
    QCOMPARE(kilo.label(), QStringLiteral("Quilograma (kg)"));
    QCOMPARE(Unit::fromJson(objectOf(R"({"id":"u","name":"Fardo"})")).label(),
             QStringLiteral("Fardo"));

    const Supplier supplier = Supplier::fromJson(
        objectOf(R"({"id":"f","name":"Atacado","document":"11222333000181","status":"inactive",)"
                 R"("created_at":"2026-01-01T00:00:00Z"})"));
    // The document is kept as the given text.
    QCOMPARE(supplier.document, std::optional<QString>(QStringLiteral("11222333000181")));
    QVERIFY(!supplier.isActive());
    QVERIFY(!supplier.photoPath.has_value());
}

VENDIMO_TEST_MAIN(CatalogRecordsTest, QCoreApplication)
#include "catalog_records_test.moc"
