/*
 * Checks account_rows under a QCoreApplication with no backend. lineOf turns a payable or
 * receivable into an AccountLine. accountRow then turns that line into a ListItem with a title, a
 * two-line subtitle, a trailing amount and a status icon and tone, judged against a fixed today.
 * The cases cover status words, the subtitle, salary masking, and which statuses offer actions.
 */
#include "features/financial/account_rows.h"
#include "features/financial/data/financial_records.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QTest>

using account_rows::Kind;

namespace {

// A fixed day, so "overdue" never depends on the machine's clock.
const QDate today(2025, 3, 10);

// A payable of 1250.5; passing a salaryConfig id makes it a salary line, the only kind whose
// amount can be masked.
AccountPayable payable(const QString &status, std::optional<QDate> due,
                       std::optional<QString> salaryConfig = std::nullopt)
{
    AccountPayable account;
    account.id = QStringLiteral("p1");
    account.description = QStringLiteral("Aluguel");
    account.amount = 1250.5;
    account.status = status;
    account.dueDate = due;
    account.salaryConfigId = std::move(salaryConfig);
    return account;
}

// A receivable of 80 with no customer, so the subtitle falls back to "Sem cliente".
AccountReceivable receivable(const QString &status, std::optional<QDate> due)
{
    AccountReceivable account;
    account.id = QStringLiteral("r1");
    account.description = QStringLiteral("Fiado da Ana");
    account.amount = 80;
    account.status = status;
    account.dueDate = due;
    return account;
}

} // namespace

// These registrations let the table columns hold Kind and ListTone.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(ListTone)

// What a row of the payables and receivables tabs says at a given day, when its amount is
// masked and which rows open the actions; none of it needs the backend.
class AccountRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void statusWordsAndIcons_data();
    void statusWordsAndIcons();
    void subtitleNamesPartyCategoryAndDue();
    void salaryIsMaskedOnlyWhileHidden();
    void onlyPendingAndSettledRowsHaveActions_data();
    void onlyPendingAndSettledRowsHaveActions();
};

// Each row gives a kind, a stored status and a due date, and expects the status word on the
// subtitle's second line, the icon name and the tone.
void AccountRowsTest::statusWordsAndIcons_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<ListTone>("tone");

    const QDate yesterday = today.addDays(-1);
    QTest::newRow("pending, due today") << Kind::Payable << "pending" << today << "Pendente"
                                        << "schedule" << ListTone::Warning;
    // Overdue is derived: the row still holds "pending" and keeps its actions.
    QTest::newRow("pending, due yesterday") << Kind::Payable << "pending" << yesterday << "Vencida"
                                            << "warning" << ListTone::Error;
    QTest::newRow("pending, no due date") << Kind::Payable << "pending" << QDate() << "Pendente"
                                          << "schedule" << ListTone::Warning;
    QTest::newRow("paid long ago") << Kind::Payable << "paid" << yesterday << "Paga"
                                   << "check_circle" << ListTone::Success;
    QTest::newRow("stored overdue") << Kind::Payable << "overdue" << today << "Vencida"
                                    << "warning" << ListTone::Error;
    // A canceled row past its due date stays "Cancelada" with the pending icon; only pending rows
    // are turned into overdue.
    QTest::newRow("cancelled past due") << Kind::Payable << "canceled" << yesterday << "Cancelada"
                                        << "schedule" << ListTone::Warning;
    // An unknown status is shown raw, with the pending icon and tone.
    QTest::newRow("unknown status") << Kind::Payable << "draft" << today << "draft"
                                    << "schedule" << ListTone::Warning;
    QTest::newRow("received") << Kind::Receivable << "received" << yesterday << "Recebida"
                              << "check_circle" << ListTone::Success;
    // "paid" is not a receivable's settled status.
    QTest::newRow("receivable paid") << Kind::Receivable << "paid" << today << "paid"
                                     << "schedule" << ListTone::Warning;
    QTest::newRow("receivable overdue") << Kind::Receivable << "pending" << yesterday << "Vencida"
                                        << "warning" << ListTone::Error;
}

void AccountRowsTest::statusWordsAndIcons()
{
    QFETCH(Kind, kind);
    QFETCH(QString, status);
    QFETCH(QDate, due);
    QFETCH(QString, word);
    QFETCH(QString, icon);
    QFETCH(ListTone, tone);

    // An invalid QDate in the table stands for a missing due date.
    const std::optional<QDate> dueDate = due.isValid() ? std::optional(due) : std::nullopt;
    const account_rows::AccountLine line = kind == Kind::Payable
                                               ? account_rows::lineOf(payable(status, dueDate))
                                               : account_rows::lineOf(receivable(status, dueDate));
    // true shows salaries, so no amount is masked in these rows.
    const ListItem row = account_rows::accountRow(kind, line, true, today);
    // Section 1 after the newline is the status word; section 0 holds the party, category and due
    // date.
    QCOMPARE(row.subtitle.section(QLatin1Char('\n'), 1), word);
    QCOMPARE(row.iconName, icon);
    QCOMPARE(row.iconTone, tone);
}

void AccountRowsTest::subtitleNamesPartyCategoryAndDue()
{
    AccountPayable full = payable(QStringLiteral("pending"), QDate(2025, 3, 15));
    full.supplierName = QStringLiteral("Imobiliária Centro");
    full.categoryName = QStringLiteral("Aluguel");
    const ListItem fullRow
        = account_rows::accountRow(Kind::Payable, account_rows::lineOf(full), true, today);
    // The description becomes the title.
    QCOMPARE(fullRow.title, QStringLiteral("Aluguel"));
    QCOMPARE(fullRow.subtitle,
             QStringLiteral("Imobiliária Centro • Aluguel • Vence 15/03/2025\nPendente"));
    // The amount is formatted as Brazilian reais, with dots for thousands and a comma for
    // decimals: 1250.5 becomes "R$ 1.250,50".
    QCOMPARE(fullRow.trailingText, QStringLiteral("R$ 1.250,50"));

    // Without a due date there is no " • Vence" part at all.
    const ListItem bare = account_rows::accountRow(
        Kind::Payable, account_rows::lineOf(payable(QStringLiteral("pending"), std::nullopt)), true,
        today);
    // A payable with no supplier names "Sem fornecedor" in place of a party.
    QCOMPARE(bare.subtitle, QStringLiteral("Sem fornecedor\nPendente"));
    const ListItem noCustomer = account_rows::accountRow(
        Kind::Receivable, account_rows::lineOf(receivable(QStringLiteral("pending"), std::nullopt)),
        true, today);
    QCOMPARE(noCustomer.subtitle, QStringLiteral("Sem cliente\nPendente"));
}

void AccountRowsTest::salaryIsMaskedOnlyWhileHidden()
{
    const account_rows::AccountLine salary
        = account_rows::lineOf(payable(QStringLiteral("pending"), today, QStringLiteral("cfg-1")));
    const account_rows::AccountLine rent
        = account_rows::lineOf(payable(QStringLiteral("pending"), today));
    // A salary line with salaries hidden shows "••••" instead of the amount.
    QCOMPARE(account_rows::accountRow(Kind::Payable, salary, false, today).trailingText,
             QStringLiteral("••••"));
    // Shown again once the flag is true.
    QCOMPARE(account_rows::amountText(salary, true), QStringLiteral("R$ 1.250,50"));
    // Rent has no salary config, so it is never masked, even while salaries are hidden.
    QCOMPARE(account_rows::amountText(rent, false), QStringLiteral("R$ 1.250,50"));
}

void AccountRowsTest::onlyPendingAndSettledRowsHaveActions_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("actions");
    QTest::newRow("payable pending") << Kind::Payable << "pending" << true;
    QTest::newRow("payable paid") << Kind::Payable << "paid" << true;
    // A stored "overdue" status has no actions, while a pending row that is merely past due keeps
    // them.
    QTest::newRow("payable overdue") << Kind::Payable << "overdue" << false;
    QTest::newRow("payable canceled") << Kind::Payable << "canceled" << false;
    // "received" belongs to receivables and "paid" to payables; a status on the wrong kind offers
    // nothing.
    QTest::newRow("payable received") << Kind::Payable << "received" << false;
    QTest::newRow("receivable received") << Kind::Receivable << "received" << true;
    QTest::newRow("receivable paid") << Kind::Receivable << "paid" << false;
}

void AccountRowsTest::onlyPendingAndSettledRowsHaveActions()
{
    QFETCH(Kind, kind);
    QFETCH(QString, status);
    QFETCH(bool, actions);
    QCOMPARE(account_rows::hasActions(kind, status), actions);
}

VENDIMO_TEST_MAIN(AccountRowsTest, QCoreApplication)
#include "account_rows_test.moc"
