/*
 * Checks movement_rows, which turns a FinancialMovement into a list row and into label/value
 * detail pairs. One helper builds a fixed movement, and each test varies type, status, origin and
 * optional fields. It then reads the row's icon, tone, signed amount, strike-through and two-line
 * subtitle, or the detail labels in order. The overdue checks receive now as an argument, so their
 * results do not depend on the clock.
 */
#include "features/financial/data/financial_records.h"
#include "features/financial/movement_rows.h"

#include "support/test_main.h"

#include <QCoreApplication>

namespace {

// Id, amount, description and date are fixed so only the three arguments vary between cases. Due
// date and party names are left unset for each test to choose.
FinancialMovement movement(const QString &type, const QString &status, const QString &origin)
{
    FinancialMovement row;
    row.id = QStringLiteral("m1");
    row.movementType = type;
    row.status = status;
    row.origin = origin;
    row.amount = 1234.5;
    row.description = QStringLiteral("Venda #7");
    row.movementAt = QDateTime(QDate(2025, 3, 5), QTime(14, 30));
    return row;
}

QString detail(const FinancialMovement &row, const QString &label)
{
    for (const auto &[name, value] : movement_rows::detailFields(row)) {
        if (name == label)
            return value;
    }
    return QStringLiteral("<none>");
}

} // namespace

// The enum must be a metatype for addColumn<ListTone> and QFETCH to accept it.
Q_DECLARE_METATYPE(ListTone)

// What a movement's row and detail say: signs, colours, the due and overdue marks, and the
// words for statuses and origins.
class MovementRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsShowDirectionAndState_data();
    void rowsShowDirectionAndState();
    void subtitleNamesCategoryAndParties();
    void detailNamesEveryField();
};

void MovementRowsTest::rowsShowDirectionAndState_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<ListTone>("tone");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("struck");
    QTest::addColumn<QString>("when");

    // An income uses a downward arrow and a plus sign. The amount is in pt-BR currency form, with
    // a point for thousands and a comma for decimals.
    QTest::newRow("income") << "in"
                            << "posted"
                            << "manual"
                            << "arrow_downward" << ListTone::Success << "+R$ 1.234,50" << false
                            << "05/03/2025 14:30";
    QTest::newRow("expense") << "out"
                             << "posted"
                             << "stock_entry"
                             << "arrow_upward" << ListTone::Error << "-R$ 1.234,50" << false
                             << "05/03/2025 14:30";
    // A reversal keeps the expense's icon, tone and sign, but the amount is struck and " •
    // ESTORNADA" follows the date.
    QTest::newRow("reversed expense") << "out"
                                      << "reversed"
                                      << "manual"
                                      << "arrow_upward" << ListTone::Error << "-R$ 1.234,50" << true
                                      << "05/03/2025 14:30 • ESTORNADA";
    // Past its due date at "now" (10 March): overdue, and only a sale says so.
    QTest::newRow("pending sale overdue") << "in"
                                          << "pending"
                                          << "sale"
                                          << "schedule" << ListTone::Warning << "+R$ 1.234,50"
                                          << false << "Vence 08/03/2025 • VENCIDA";
    // Same due date and now as the row above, but the origin is not a sale, so no "VENCIDA" mark
    // appears.
    QTest::newRow("pending of another origin")
        << "in"
        << "pending"
        << "manual"
        << "schedule" << ListTone::Warning << "+R$ 1.234,50" << false << "Vence 08/03/2025";
}

void MovementRowsTest::rowsShowDirectionAndState()
{
    QFETCH(QString, type);
    QFETCH(QString, status);
    QFETCH(QString, origin);
    QFETCH(QString, icon);
    QFETCH(ListTone, tone);
    QFETCH(QString, amount);
    QFETCH(bool, struck);
    QFETCH(QString, when);

    FinancialMovement row = movement(type, status, origin);
    // Only pending rows get a due date here, matching the table, where only pending rows show
    // "Vence".
    if (row.isPending())
        row.dueDate = QDate(2025, 3, 8);
    const ListItem item
        = movement_rows::movementRow(row, QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    QCOMPARE(item.id.toString(), QStringLiteral("m1"));
    QCOMPARE(item.title, QStringLiteral("Venda #7"));
    QCOMPARE(item.iconName, icon);
    QCOMPARE(item.iconTone, tone);
    QCOMPARE(item.trailingText, amount);
    QCOMPARE(item.trailingTone, tone);
    QCOMPARE(item.trailingStruck, struck);
    // The subtitle has two lines; section(1) keeps the part after the first newline, which is the
    // date line.
    QCOMPARE(item.subtitle.section(QLatin1Char('\n'), 1), when);
    // isPendingSale must agree with status "pending" and origin "sale" on every row.
    QCOMPARE(movement_rows::isPendingSale(row), status == "pending" && origin == "sale");
}

void MovementRowsTest::subtitleNamesCategoryAndParties()
{
    FinancialMovement row
        = movement(QStringLiteral("in"), QStringLiteral("pending"), QStringLiteral("sale"));
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 0));
    // A pending movement without due date shows its date; due today is not overdue yet.
    QCOMPARE(movement_rows::movementRow(row, now).subtitle,
             QStringLiteral("Sem categoria\n05/03/2025"));
    row.dueDate = QDate(2025, 3, 10);
    // A sale due today is not overdue at 09:00 that day, but it is at the same hour one day later.
    QVERIFY(!movement_rows::isOverdueSale(row, now));
    QVERIFY(movement_rows::isOverdueSale(row, now.addDays(1)));

    row.categoryName = QStringLiteral("Vendas");
    row.supplierName = QStringLiteral("Atacado");
    row.customerName = QStringLiteral("Ana");
    // Category, supplier and customer are joined with " • " on the first line, and a due date
    // replaces the movement date as "Vence".
    QCOMPARE(movement_rows::movementRow(row, now).subtitle,
             QStringLiteral("Vendas • Atacado • Ana\nVence 10/03/2025"));
}

void MovementRowsTest::detailNamesEveryField()
{
    FinancialMovement sale
        = movement(QStringLiteral("in"), QStringLiteral("posted"), QStringLiteral("sale"));
    sale.paymentMethod = QStringLiteral("pix");
    sale.referenceId = QStringLiteral("s1");
    QStringList labels;
    // Each label is read in the order detailFields returns it. "Observação" and "Vencimento" are
    // absent because this sale has no notes or due date.
    for (const auto &field : movement_rows::detailFields(sale))
        labels.append(field.first);
    QCOMPARE(labels, (QStringList{"Tipo", "Status", "Origem", "Categoria", "Fornecedor", "Cliente",
                                  "Data", "Pagamento", "Referência"}));
    QCOMPARE(detail(sale, "Tipo"), QStringLiteral("Entrada"));
    QCOMPARE(detail(sale, "Status"), QStringLiteral("Postada"));
    QCOMPARE(detail(sale, "Origem"), QStringLiteral("Venda"));
    // A missing supplier shows as an em dash, not an empty string.
    QCOMPARE(detail(sale, "Fornecedor"), QStringLiteral("—"));
    // The payment code is shown as a word, so "pix" becomes "PIX".
    QCOMPARE(detail(sale, "Pagamento"), QStringLiteral("PIX"));
    QCOMPARE(detail(sale, "Data"), QStringLiteral("05/03/2025 14:30"));

    // A purchase has no "Pagamento" row even with a code; a note and a due date show.
    FinancialMovement purchase = movement(QStringLiteral("out"), QStringLiteral("canceled"),
                                          QStringLiteral("stock_entry"));
    purchase.paymentMethod = QStringLiteral("cash");
    purchase.notes = QStringLiteral("nota 123");
    purchase.dueDate = QDate(2025, 4, 1);
    QCOMPARE(detail(purchase, "Tipo"), QStringLiteral("Saída"));
    QCOMPARE(detail(purchase, "Origem"), QStringLiteral("Entrada de estoque"));
    QCOMPARE(detail(purchase, "Status"), QStringLiteral("Cancelada"));
    // The payment row is expected to be missing even though paymentMethod is set.
    QCOMPARE(detail(purchase, "Pagamento"), QStringLiteral("<none>"));
    QCOMPARE(detail(purchase, "Observação"), QStringLiteral("nota 123"));
    QCOMPARE(detail(purchase, "Vencimento"), QStringLiteral("01/04/2025"));

    const QStringList origins{
        "manual",          "stock_entry",        "sale",  "reversal", "correction",
        "payable_payment", "receivable_payment", "ajuste"};
    QStringList words;
    // An origin without a known word, such as "ajuste", is returned unchanged.
    for (const QString &origin : origins)
        words.append(movement_rows::originLabel(origin));
    QCOMPARE(words, (QStringList{"Manual", "Entrada de estoque", "Venda", "Estorno", "Correção",
                                 "Pagamento de conta", "Recebimento de conta", "ajuste"}));
    QCOMPARE(movement_rows::statusLabel("reversed"), QStringLiteral("Estornada"));
    QCOMPARE(movement_rows::statusLabel("pending"), QStringLiteral("Pendente"));
    // statusLabel also returns an unknown status as given.
    QCOMPARE(movement_rows::statusLabel("outro"), QStringLiteral("outro"));
}

VENDIMO_TEST_MAIN(MovementRowsTest, QCoreApplication)
#include "movement_rows_test.moc"
