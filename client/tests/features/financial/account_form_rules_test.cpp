/*
 * Unit checks of account_form_rules and of financial_params::updatePayable, run under a
 * QCoreApplication with no backend. Each data-driven slot pairs a _data table with a slot that
 * fetches its columns, as QTest requires.
 */
#include "features/financial/account_form_rules.h"
#include "features/financial/data/financial_repository.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>

namespace {

// A category whose id and name are both the given text, with movement type "out", which is all the
// payable filter looks at.
FinancialCategory category(const QString &name)
{
    FinancialCategory record;
    record.id = name;
    record.name = name;
    record.movementType = QStringLiteral("out");
    return record;
}

} // namespace

// These registrations let the QTest data tables hold SeriesScope and std::optional<int> columns.
Q_DECLARE_METATYPE(SeriesScope)
Q_DECLARE_METATYPE(std::optional<int>)

// What the payable and receivable forms decide before they send anything: the categories a
// payable may take, the installments field of a series, what an edit of a series sends, and the
// dates the due-date picker offers.
class AccountFormRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void salaryCategoriesAreNotOffered();
    void installments_data();
    void installments();
    void seriesEditSendsCountOnlyForFuture_data();
    void seriesEditSendsCountOnlyForFuture();
    void dueDatePickerBounds();
};

void AccountFormRulesTest::salaryCategoriesAreNotOffered()
{
    // The expectation: "Salários", "  salario " and "SALÁRIO" are all dropped regardless of case,
    // accents, surrounding spaces or plural. "Salário extra" is kept because the whole name is not
    // a salary word. The remaining categories keep their order.
    const QList<FinancialCategory> offered = account_form_rules::payableCategories(
        {category(QStringLiteral("Salários")), category(QStringLiteral("  salario ")),
         category(QStringLiteral("SALÁRIO")), category(QStringLiteral("Salário extra")),
         category(QStringLiteral("Aluguel"))});
    QStringList names;
    for (const FinancialCategory &row : offered)
        names << row.name;
    QCOMPARE(names, (QStringList{QStringLiteral("Salário extra"), QStringLiteral("Aluguel")}));
}

void AccountFormRulesTest::installments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Empty or blank text is valid because it leaves the series count unchanged; otherwise only
    // whole numbers of 1 or more pass.
    QTest::newRow("empty keeps the count") << "" << true;
    QTest::newRow("blanks") << "  " << true;
    QTest::newRow("six") << "6" << true;
    QTest::newRow("one") << "1" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("fraction with comma") << "2,5" << false;
    QTest::newRow("fraction with point") << "2.5" << false;
    QTest::newRow("negative") << "-3" << false;
    QTest::newRow("letters") << "três" << false;
}

void AccountFormRulesTest::installments()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(account_form_rules::isValidInstallments(text), valid);
}

void AccountFormRulesTest::seriesEditSendsCountOnlyForFuture_data()
{
    QTest::addColumn<SeriesScope>("scope");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sentScope");
    QTest::addColumn<std::optional<int>>("count");
    // With Single scope, even a typed count is not sent, since only Future edits may change the
    // series length.
    QTest::newRow("this one, count changed") << SeriesScope::Single << "6"
                                             << "single" << std::optional<int>();
    QTest::newRow("future, emptied") << SeriesScope::Future << ""
                                     << "future" << std::optional<int>();
    QTest::newRow("future, six") << SeriesScope::Future << "6"
                                 << "future" << std::optional(6);
}

void AccountFormRulesTest::seriesEditSendsCountOnlyForFuture()
{
    QFETCH(SeriesScope, scope);
    QFETCH(QString, typed);
    QFETCH(QString, sentScope);
    QFETCH(std::optional<int>, count);

    AccountInput input;
    input.description = QStringLiteral("Parcela");
    input.amount = 100;
    const QJsonObject params = financial_params::updatePayable(
        QStringLiteral("a1"), input, scope, account_form_rules::sentInstallmentCount(scope, typed));
    QCOMPARE(params.value(QLatin1String("p_series_scope")).toString(), sentScope);
    // No count is sent as an absent key, never as null: the procedure's default keeps the series.
    QCOMPARE(params.contains(QLatin1String("p_installment_count")), count.has_value());
    if (count)
        QCOMPARE(params.value(QLatin1String("p_installment_count")).toInt(), *count);
}

void AccountFormRulesTest::dueDatePickerBounds()
{
    // A late-evening moment on 10 March 2025. The picker spans 1 Jan 2023 to 1 Jan 2030 for that
    // day. With no existing date, the initial due date is seven days later, 17 March; an existing
    // date is kept as it is.
    const QDateTime now(QDate(2025, 3, 10), QTime(22, 30));
    QCOMPARE(account_form_rules::firstDueDate(now.date()), QDate(2023, 1, 1));
    QCOMPARE(account_form_rules::lastDueDate(now.date()), QDate(2030, 1, 1));
    QCOMPARE(account_form_rules::initialDueDate(std::nullopt, now), QDate(2025, 3, 17));
    QCOMPARE(account_form_rules::initialDueDate(QDate(2024, 12, 1), now), QDate(2024, 12, 1));
}

VENDIMO_TEST_MAIN(AccountFormRulesTest, QCoreApplication)
#include "account_form_rules_test.moc"
