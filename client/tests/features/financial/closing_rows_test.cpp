/*
 * Checks, without a backend, the rows and values that the closings and categories pages build from
 * financial records. Small helpers build fixture closings and categories that differ only in the
 * fields under test. Each slot calls one closing_rows function: closingPeriod for the bounds sent,
 * closingRow and categoryRow for the ListItem shown, and visibleCategories for the filtered,
 * ordered list. The slots then compare the item's title, subtitle, icon and actions.
 */
#include "features/financial/closing_rows.h"
#include "features/financial/data/financial_records.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// One March 2025 period whose totals agree: 1500 in minus 400.25 out is the 1099.75 balance. Only
// the status varies, so row differences come from the status alone.
FinancialClosing closing(const QString &status)
{
    FinancialClosing record;
    record.id = QStringLiteral("c1");
    record.periodStart = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    record.periodEnd = QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59));
    record.totalIn = 1500;
    record.totalOut = 400.25;
    record.balance = 1099.75;
    record.status = status;
    return record;
}

// The id is the name, so each fixture name identifies its row. A category is not a system one
// unless the last argument says so.
FinancialCategory category(const QString &name, const QString &type, const QString &status,
                           bool system = false)
{
    FinancialCategory record;
    record.id = name;
    record.name = name;
    record.movementType = type;
    record.status = status;
    record.isSystem = system;
    return record;
}

// Keeps the order of the input, so a sorted result can be compared as one list of names.
QStringList namesOf(const QList<FinancialCategory> &categories)
{
    QStringList names;
    for (const FinancialCategory &row : categories)
        names << row.name;
    return names;
}

} // namespace

// What the closings and categories pages send and show without the backend: the local bounds
// of a closed period, the closing rows, and the filtered, sorted category rows.
class ClosingRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void closingCoversWholeLocalDays();
    void closingRows();
    void categoriesFilteredByStatusAndSorted();
    void systemCategoriesHaveNoSwitch();
};

void ClosingRowsTest::closingCoversWholeLocalDays()
{
    // Two calendar dates become the first and last second of those local days: midnight of the
    // first, 23:59:59 of the last. The ISO strings carry no offset because the time spec is local.
    const auto period = closing_rows::closingPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    QCOMPARE(period.first.toString(Qt::ISODate), QStringLiteral("2025-03-01T00:00:00"));
    QCOMPARE(period.second.toString(Qt::ISODate), QStringLiteral("2025-03-31T23:59:59"));
    QCOMPARE(period.first.timeSpec(), Qt::LocalTime);
}

void ClosingRowsTest::closingRows()
{
    const ListItem closed = closing_rows::closingRow(closing(QStringLiteral("closed")), true);
    QCOMPARE(closed.title, QStringLiteral("01/03/2025 — 31/03/2025"));
    // Amounts use the Brazilian format, with a dot for thousands and a comma for decimals, so 1500
    // becomes "1.500,00". The balance sits on its own second line.
    QCOMPARE(closed.subtitle,
             QStringLiteral("Entradas: R$ 1.500,00 • Saídas: R$ 400,25\nSaldo: R$ 1.099,75"));
    QCOMPARE(closed.iconName, QStringLiteral("lock"));
    QCOMPARE(closed.actions.size(), 1);
    QCOMPARE(closed.actions.first().toolTip, QStringLiteral("Estornar fechamento"));

    QVERIFY(closing_rows::closingRow(closing(QStringLiteral("closed")), false).actions.isEmpty());

    // A reversed closing appends the "ESTORNADO" mark, shows the open lock and offers no action,
    // even with the argument true.
    const ListItem reversed = closing_rows::closingRow(closing(QStringLiteral("reversed")), true);
    QVERIFY(reversed.subtitle.endsWith(QStringLiteral("Saldo: R$ 1.099,75 • ESTORNADO")));
    QCOMPARE(reversed.iconName, QStringLiteral("lock_open"));
    QVERIFY(reversed.actions.isEmpty());
}

void ClosingRowsTest::categoriesFilteredByStatusAndSorted()
{
    // Statuses, types and system flags are mixed, and the list is out of the expected order, so
    // both the filter and the sort have work to do.
    const QList<FinancialCategory> all{
        category(QStringLiteral("aluguel"), QStringLiteral("out"), QStringLiteral("active")),
        category(QStringLiteral("Vendas"), QStringLiteral("in"), QStringLiteral("active"), true),
        category(QStringLiteral("Antigo"), QStringLiteral("in"), QStringLiteral("inactive")),
        category(QStringLiteral("Salários"), QStringLiteral("out"), QStringLiteral("active"), true),
        category(QStringLiteral("Luz"), QStringLiteral("out"), QStringLiteral("inactive")),
    };
    // Money in first, then by name in plain text order (capitals before lower case).
    QCOMPARE(namesOf(closing_rows::visibleCategories(all, QStringLiteral("active"))),
             (QStringList{QStringLiteral("Vendas"), QStringLiteral("Salários"),
                          QStringLiteral("aluguel")}));
    // "Antigo" is money in and "Luz" money out, so the in-first rule alone puts them in this
    // order.
    QCOMPARE(namesOf(closing_rows::visibleCategories(all, QStringLiteral("inactive"))),
             (QStringList{QStringLiteral("Antigo"), QStringLiteral("Luz")}));
    // Without a status, nothing is filtered out.
    QCOMPARE(closing_rows::visibleCategories(all, std::nullopt).size(), all.size());
}

void ClosingRowsTest::systemCategoriesHaveNoSwitch()
{
    // A system category adds "Padrão do sistema" after its type label and gets no switch, even
    // when actions are allowed.
    const ListItem system = closing_rows::categoryRow(
        category(QStringLiteral("Vendas"), QStringLiteral("in"), QStringLiteral("active"), true),
        true);
    QCOMPARE(system.subtitle, QStringLiteral("Entrada • Padrão do sistema"));
    QVERIFY(system.actions.isEmpty());

    // An outgoing category is labelled "Saída" with the upward arrow. Its switch reads "Desativar"
    // with a success tone while active and "Reativar" once inactive.
    const ListItem active = closing_rows::categoryRow(
        category(QStringLiteral("Luz"), QStringLiteral("out"), QStringLiteral("active")), true);
    QCOMPARE(active.subtitle, QStringLiteral("Saída"));
    QCOMPARE(active.iconName, QStringLiteral("arrow_upward"));
    QCOMPARE(active.actions.first().toolTip, QStringLiteral("Desativar"));
    QCOMPARE(active.actions.first().tone, ListTone::Success);
    const ListItem inactive = closing_rows::categoryRow(
        category(QStringLiteral("Luz"), QStringLiteral("out"), QStringLiteral("inactive")), true);
    QCOMPARE(inactive.actions.first().toolTip, QStringLiteral("Reativar"));
    // With actions disallowed, even an ordinary active category has no switch.
    QVERIFY(
        closing_rows::categoryRow(
            category(QStringLiteral("Luz"), QStringLiteral("out"), QStringLiteral("active")), false)
            .actions.isEmpty());
}

VENDIMO_TEST_MAIN(ClosingRowsTest, QCoreApplication)
#include "closing_rows_test.moc"
