/*
 * Checks, without any backend, the ListItem rows that stock_rows builds for stock entries, exits
 * and adjustments: title, two-line subtitle, picture, badge, trailing figure and reversal action.
 * The helpers build one fixed entry or movement, all stamped with the same moment. Each data row
 * then varies only status, supplier, quantity, origin or reference. Every subtitle is compared as
 * its first line, a newline, and formatDateTime of that moment. Actions are compared by their
 * tooltips alone.
 */
#include "features/stock/data/stock_records.h"
#include "features/stock/stock_rows.h"
#include "shared/utils/formats.h"

#include "support/test_main.h"

#include <QCoreApplication>

namespace {

// Shared by every record the helpers build, so each expected subtitle's second line is
// formatDateTime(when).
const QDateTime when(QDate(2025, 3, 5), QTime(10, 30));
// Picture path expected for any row whose record has no product cover; it is compared as an exact
// string.
const QString placeholder = QStringLiteral("assets/placeholders/placeholder_produto.png");

// The figures are set so that 2.5 × 4 matches the stored totalCost of 10. The data rows expect
// quantity and unit cost as "2,500 × R$ 4,00" and the total as "R$ 10,00".
StockEntry entry(const QString &status, std::optional<QString> supplier)
{
    StockEntry record;
    record.id = QStringLiteral("e1");
    record.productName = QStringLiteral("Café");
    record.productCoverPath = QStringLiteral("org/products/cafe.jpg");
    // An absent supplier ends the first subtitle line after the unit cost, with no " — " and name
    // after it.
    record.supplierName = std::move(supplier);
    record.quantity = 2.5;
    record.unitCost = 4;
    record.totalCost = 10;
    record.status = status;
    record.effectiveAt = when;
    return record;
}

// Defaults to an internal origin with no reference; exitRows shows that only this pair offers the
// reversal button when the permission is given.
StockMovement movement(double quantity, const QString &origin = QStringLiteral("internal"),
                       std::optional<QString> referenceId = std::nullopt)
{
    StockMovement record;
    record.id = QStringLiteral("m1");
    record.origin = origin;
    record.quantity = quantity;
    record.referenceId = std::move(referenceId);
    record.effectiveAt = when;
    return record;
}

// Reduces a row's actions to their tooltips in order, so a test can compare which buttons a row
// offers.
QStringList tooltipsOf(const ListItem &row)
{
    QStringList tooltips;
    for (const ListAction &action : row.actions)
        tooltips << action.toolTip;
    return tooltips;
}

} // namespace

// Lets QTest data columns carry these types through QFETCH.
Q_DECLARE_METATYPE(StockEntry)
Q_DECLARE_METATYPE(StockMovement)
Q_DECLARE_METATYPE(ListTone)

// What each row of the stock tabs says, which badge it carries and whether it offers its
// reversal; none of it needs the backend.
class StockRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void entryRows_data();
    void entryRows();
    void exitRows_data();
    void exitRows();
    void adjustmentRows_data();
    void adjustmentRows();
    void rowsWithoutProductUseItsPlaceholders();
};

void StockRowsTest::entryRows_data()
{
    QTest::addColumn<StockEntry>("record");
    QTest::addColumn<bool>("mayReverse");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("trailing");
    QTest::addColumn<QStringList>("actions");

    // Only an active entry with the permission gets this button, and that row shows no total at
    // its end. Without the permission, or once cancelled, the total "R$ 10,00" appears instead.
    const QStringList button{QStringLiteral("Cancelar entrada")};
    QTest::newRow("active, may reverse")
        << entry(QStringLiteral("active"), QStringLiteral("Torrefação")) << true
        << QStringLiteral("Café") << QStringLiteral("2,500 × R$ 4,00 — Torrefação") << QString()
        << QString() << button;
    QTest::newRow("active, without register_entries")
        << entry(QStringLiteral("active"), std::nullopt) << false << QStringLiteral("Café")
        << QStringLiteral("2,500 × R$ 4,00") << QString() << QStringLiteral("R$ 10,00")
        << QStringList();
    // The status string is "canceled". The title gains " (cancelada)", the picture a "close"
    // badge, and no button is offered even though reversal is allowed.
    QTest::newRow("cancelled, may reverse")
        << entry(QStringLiteral("canceled"), QStringLiteral("Torrefação")) << true
        << QStringLiteral("Café (cancelada)") << QStringLiteral("2,500 × R$ 4,00 — Torrefação")
        << QStringLiteral("close") << QStringLiteral("R$ 10,00") << QStringList();
}

void StockRowsTest::entryRows()
{
    QFETCH(StockEntry, record);
    QFETCH(bool, mayReverse);
    QFETCH(QString, title);
    QFETCH(QString, firstLine);
    QFETCH(QString, badge);
    QFETCH(QString, trailing);
    QFETCH(QStringList, actions);

    // The second argument is the permission flag, which decides whether the cancel action can
    // appear at all.
    const ListItem row = stock_rows::entryRow(record, mayReverse);
    QCOMPARE(row.id.toString(), record.id);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, firstLine + QLatin1Char('\n') + formatDateTime(when));
    QCOMPARE(row.picturePath, QStringLiteral("org/products/cafe.jpg"));
    QCOMPARE(row.pictureBadge.iconName, badge);
    // The cancelled mark is grey, whatever else the row shows.
    QCOMPARE(row.pictureBadge.tone, ListTone::Neutral);
    QCOMPARE(row.trailingText, trailing);
    QCOMPARE(tooltipsOf(row), actions);
}

void StockRowsTest::exitRows_data()
{
    QTest::addColumn<StockMovement>("record");
    // No sector is an empty name.
    QTest::addColumn<QString>("sector");
    QTest::addColumn<bool>("mayReverse");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QStringList>("actions");

    const QStringList button{QStringLiteral("Estornar saída")};
    // Whole quantities drop their decimals (3 gives "3 un") and others show three (1.25 gives
    // "1,250 un"). The sector follows after " — " only when set.
    QTest::newRow("internal, may reverse") << movement(3) << QStringLiteral("Cozinha") << true
                                           << QStringLiteral("3 un — Cozinha") << button;
    QTest::newRow("internal, without register_exits")
        << movement(1.25) << QString() << false << QStringLiteral("1,250 un") << QStringList();
    // An exit made by a sale, or one pointing at another record, offers no reversal even when the
    // permission is given.
    QTest::newRow("made by a sale") << movement(2, QStringLiteral("sale")) << QString() << true
                                    << QStringLiteral("2 un") << QStringList();
    QTest::newRow("referring to another record")
        << movement(2, QStringLiteral("internal"), QStringLiteral("sale-1")) << QString() << true
        << QStringLiteral("2 un") << QStringList();
}

void StockRowsTest::exitRows()
{
    QFETCH(StockMovement, record);
    QFETCH(QString, sector);
    QFETCH(bool, mayReverse);
    QFETCH(QString, firstLine);
    QFETCH(QStringList, actions);

    record.productName = QStringLiteral("Açúcar");
    // An empty sector column leaves withdrawalSectorName unset rather than storing an empty
    // string.
    if (!sector.isEmpty())
        record.withdrawalSectorName = sector;
    const ListItem row = stock_rows::exitRow(record, mayReverse);
    QCOMPARE(row.title, QStringLiteral("Açúcar"));
    QCOMPARE(row.subtitle, firstLine + QLatin1Char('\n') + formatDateTime(when));
    QCOMPARE(tooltipsOf(row), actions);
    // An exit shows no figure at its end and no badge.
    QVERIFY(row.trailingText.isEmpty());
    QVERIFY(row.pictureBadge.iconName.isEmpty());
}

void StockRowsTest::adjustmentRows_data()
{
    QTest::addColumn<double>("difference");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<ListTone>("tone");

    // The sign is always written. It picks both badge and tone: a gain gives "add" in Success, a
    // loss gives "remove" in Warning. A fraction shows three decimals, so -0.5 becomes "-0,500".
    QTest::newRow("gain") << 3.0 << QStringLiteral("Diferença: +3") << QStringLiteral("add")
                          << ListTone::Success;
    QTest::newRow("loss") << -2.0 << QStringLiteral("Diferença: -2") << QStringLiteral("remove")
                          << ListTone::Warning;
    QTest::newRow("fractional loss") << -0.5 << QStringLiteral("Diferença: -0,500")
                                     << QStringLiteral("remove") << ListTone::Warning;
}

void StockRowsTest::adjustmentRows()
{
    QFETCH(double, difference);
    QFETCH(QString, firstLine);
    QFETCH(QString, badge);
    QFETCH(ListTone, tone);

    // Adjustments take no permission flag, and every case expects no actions and no trailing text.
    const ListItem row = stock_rows::adjustmentRow(movement(difference));
    QCOMPARE(row.subtitle, firstLine + QLatin1Char('\n') + formatDateTime(when));
    QCOMPARE(row.pictureBadge.iconName, badge);
    QCOMPARE(row.pictureBadge.tone, tone);
    QVERIFY(row.actions.isEmpty());
    QVERIFY(row.trailingText.isEmpty());
}

void StockRowsTest::rowsWithoutProductUseItsPlaceholders()
{
    // Only an id is set, so the product name and cover are empty. movement() sets neither of them
    // either.
    StockEntry bare;
    bare.id = QStringLiteral("e2");
    const StockMovement exit = movement(1);
    // An entry, an exit and an adjustment built from these bare records must all fall back to the
    // same title and placeholder picture.
    for (const ListItem &row : {stock_rows::entryRow(bare, true), stock_rows::exitRow(exit, true),
                                stock_rows::adjustmentRow(exit)}) {
        QCOMPARE(row.title, QStringLiteral("Produto"));
        QCOMPARE(row.picturePath, placeholder);
    }
}

// Passes QCoreApplication as the application type, since no widget is created here.
VENDIMO_TEST_MAIN(StockRowsTest, QCoreApplication)
#include "stock_rows_test.moc"
