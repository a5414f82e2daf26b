/*
 * Checks how StockEntry and StockMovement rows read from backend JSON pick embedded names, cover
 * images and defaults, and which argument objects stock_params builds for the entry, exit and
 * adjustment procedures. Each test either parses an inline JSON literal with parsed and feeds it
 * to fromJson, or fills an input struct and inspects the argument keys and values. No call reaches
 * the backend, so these tests need no account or session.
 */
#include "features/stock/data/stock_records.h"
#include "features/stock/data/stock_repository.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Returns the top-level object of the literal; text that does not parse, or a top-level array,
// yields an empty QJsonObject.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// What the stock lists read from backend rows, and the exact arguments the stock procedures
// receive.
class StockRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void entryRowsReadEmbedsAndDefaults();
    void deletedSupplierKeepsItsNameFromTheSnapshot();
    void movementRowsReadEmbedsAndDefaults();
    void onlyInternalExitsAreReversible();
    void entryArgumentsHavePayablesOnlyWhenAsked();
    void exitAndAdjustmentArguments();
};

void StockRecordsTest::entryRowsReadEmbedsAndDefaults()
{
    const StockEntry entry = StockEntry::fromJson(parsed(R"({
        "id": "e1", "quantity": "2.5", "unit_cost": 4, "total_cost": 10,
        "effective_at": "2025-03-05T13:00:00+00:00",
        "product": {"name": "Café", "product_images": [
            {"image_path": "org/products/b.jpg", "sort_order": 1},
            {"image_path": "org/products/a.jpg", "sort_order": 0}]},
        "supplier": {"name": "Torrefação"}})"));
    QCOMPARE(entry.productName, QStringLiteral("Café"));
    // The cover is the image with the lowest sort_order, not the first in the array: a.jpg has
    // sort_order 0 although it is listed second.
    QCOMPARE(entry.productCoverPath, QStringLiteral("org/products/a.jpg"));
    QCOMPARE(entry.supplierName, QStringLiteral("Torrefação"));
    // The quantity arrives as the string "2.5" and still reads as the number 2.5.
    QCOMPARE(entry.quantity, 2.5);
    QCOMPARE(entry.totalCost, 10.0);
    QVERIFY(entry.isActive());
    QCOMPARE(entry.effectiveAt.toUTC(), QDateTime(QDate(2025, 3, 5), QTime(13, 0), Qt::UTC));

    const QDateTime before = QDateTime::currentDateTime();
    // An unparseable effective_at falls back to the current time, which is why the check compares
    // against a moment taken just before the call.
    const StockEntry bare = StockEntry::fromJson(
        parsed(R"({"id": "e2", "status": "canceled", "effective_at": "ontem"})"));
    QVERIFY(!bare.isActive());
    // Absent embeds leave the optional names unset rather than holding empty strings.
    QVERIFY(!bare.productName && !bare.productCoverPath && !bare.supplierName);
    QCOMPARE(bare.quantity, 0.0);
    QVERIFY(bare.effectiveAt >= before);
}

void StockRecordsTest::deletedSupplierKeepsItsNameFromTheSnapshot()
{
    // Both supplier_id and the supplier embed are null here, so the name can only come from
    // supplier_name_snapshot.
    const StockEntry entry = StockEntry::fromJson(parsed(
        R"({"id": "e1", "supplier_id": null, "supplier": null,
            "supplier_name_snapshot": "Distribuidora Antiga"})"));
    QCOMPARE(entry.supplierName, QStringLiteral("Distribuidora Antiga"));
}

void StockRecordsTest::movementRowsReadEmbedsAndDefaults()
{
    const StockMovement exit = StockMovement::fromJson(parsed(R"({
        "id": "m1", "type": "exit", "quantity": 3, "reference_id": null,
        "product": {"name": "Luva"}, "withdrawal_sector": {"name": "Limpeza"}})"));
    // The row carries no origin, yet it reads as "internal", so a missing origin defaults to
    // internal.
    QCOMPARE(exit.origin, QStringLiteral("internal"));
    QCOMPARE(exit.quantity, 3.0);
    QCOMPARE(exit.withdrawalSectorName, QStringLiteral("Limpeza"));
    QVERIFY(!exit.referenceId);

    const StockMovement adjustment =
        StockMovement::fromJson(parsed(R"({"id": "m2", "quantity": -2, "origin": "internal"})"));
    QCOMPARE(adjustment.quantity, -2.0);
    QVERIFY(!adjustment.withdrawalSectorName);
}

void StockRecordsTest::onlyInternalExitsAreReversible()
{
    // A row holding only an id is reversible, so every default passes each condition: internal
    // origin, no reference_id and no reversed_at.
    QVERIFY(StockMovement::fromJson(parsed(R"({"id": "a"})")).isReversibleExit());
    // Any origin other than internal blocks the reversal.
    QVERIFY(!StockMovement::fromJson(parsed(R"({"id": "b", "origin": "sale"})"))
                 .isReversibleExit());
    // A reference_id blocks the reversal even when the origin is the default internal.
    QVERIFY(!StockMovement::fromJson(parsed(R"({"id": "c", "reference_id": "s1"})"))
                 .isReversibleExit());
    // Reversed once already: a second reversal could only be refused.
    QVERIFY(!StockMovement::fromJson(
                 parsed(R"({"id": "d", "reversed_at": "2025-03-05T13:00:00+00:00"})"))
                 .isReversibleExit());
}

void StockRecordsTest::entryArgumentsHavePayablesOnlyWhenAsked()
{
    StockEntryInput input;
    input.productId = QStringLiteral("p1");
    input.quantity = 10;
    input.unitCost = 2.5;
    input.effectiveAt = QDateTime(QDate(2025, 3, 5), QTime(9, 30));

    // Without payable terms the object has exactly these six keys; QJsonObject::keys returns them
    // in sorted order, which is why the list is alphabetical.
    const QJsonObject direct = stock_params::entry(input, std::nullopt);
    QCOMPARE(direct.keys(), (QStringList{"p_effective_at", "p_notes", "p_product_id",
                                         "p_quantity", "p_supplier_id", "p_unit_cost"}));
    // A local time without zone: the backend reads it in the organization's zone.
    QCOMPARE(direct.value("p_effective_at").toString(), QStringLiteral("2025-03-05T09:30:00"));
    // Unset optional fields are sent as JSON null, not omitted, so the key count stays fixed.
    QVERIFY(direct.value("p_supplier_id").isNull());
    QVERIFY(direct.value("p_notes").isNull());

    input.effectiveAt.reset();
    input.requestId = QStringLiteral("7d4f3c1e-0000-4000-8000-000000000001");
    const QJsonObject withTerms =
        stock_params::entry(input, PayableTerms{QDate(2025, 3, 5), {0, 30, 60}});
    // Ten keys: the six base keys plus p_request_id, p_create_payable, p_first_due_date and
    // p_installment_days.
    QCOMPARE(withTerms.size(), 10);
    // After reset the effective time goes out as null instead of being dropped.
    QVERIFY(withTerms.value("p_effective_at").isNull());
    QCOMPARE(withTerms.value("p_request_id").toString(), input.requestId);
    QCOMPARE(withTerms.value("p_create_payable").toBool(), true);
    QCOMPARE(withTerms.value("p_first_due_date").toString(), QStringLiteral("2025-03-05"));
    QCOMPARE(withTerms.value("p_installment_days").toArray(), (QJsonArray{0, 30, 60}));
}

void StockRecordsTest::exitAndAdjustmentArguments()
{
    StockExitInput exit;
    exit.productId = QStringLiteral("p1");
    exit.quantity = 1.5;
    exit.withdrawalSectorId = QStringLiteral("s1");
    exit.notes = QStringLiteral("uso interno");
    const QJsonObject exitArgs = stock_params::exit(exit);
    // Five keys: the exit sends its unset effective time as null alongside the four filled fields.
    QCOMPARE(exitArgs.size(), 5);
    QVERIFY(exitArgs.value("p_effective_at").isNull());
    QCOMPARE(exitArgs.value("p_withdrawal_sector_id").toString(), QStringLiteral("s1"));

    // A count of zero is a count, not a missing value; the adjustment is always effective now.
    const QJsonObject counted =
        stock_params::adjustment(QStringLiteral("p1"), 0, QStringLiteral("quebra"), std::nullopt);
    QCOMPARE(counted.size(), 5);
    // isDouble proves the zero count is sent as a number and not as null.
    QVERIFY(counted.value("p_counted_quantity").isDouble());
    QCOMPARE(counted.value("p_counted_quantity").toDouble(), 0.0);
    QVERIFY(counted.value("p_effective_at").isNull());
}

VENDIMO_TEST_MAIN(StockRecordsTest, QCoreApplication)
#include "stock_records_test.moc"
