/*
 * Checks credit_rules and payment_method_params. readCreditDraft turns the credit dialog's text
 * fields into a CreditConfig, or into the message that keeps the dialog open. formatRate, newBand
 * and creditDraftOf write values back as field text, and a draft made from a method reads back to
 * the same bands. payment_method_params builds the JSON arguments for the payment-method
 * procedures.
 */
#include "features/payment_methods/credit_rules.h"
#include "features/payment_methods/data/payment_methods_repository.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A credit-on draft holding the maximum and band texts exactly as typed.
CreditDraft creditOn(const QString &maximum, QList<BandTexts> bands)
{
    CreditDraft draft;
    draft.isCredit = true;
    draft.maxInstallments = maximum;
    draft.bands = std::move(bands);
    return draft;
}

} // namespace

// What the credit dialog reads from its fields, how it writes rates back, and the exact
// arguments of the payment-method procedures.
class CreditRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void refusalsKeepTheDialogOpen();
    void bandsAreReadInOrder();
    void creditOffSendsOneAndNoBands();
    void ratesWrittenBack();
    void draftOfAMethodReadsBackTheSame();
    void procedureArguments();
};

void CreditRulesTest::refusalsKeepTheDialogOpen()
{
    // One message covers a maximum outside 1 to 12 and a maximum that can't be read.
    const QString maximum = QStringLiteral("Máximo de parcelas deve ser 1 a 12.");
    struct Case
    {
        const char *label;
        CreditDraft draft;
        QString message;
    };
    // A band is refused when De is above Até, De is below 1, or a field can't be read. The message
    // quotes the De and Até texts as typed.
    const QList<Case> cases{
        {"13 installments", creditOn(QStringLiteral("13"), {}), maximum},
        {"0 installments", creditOn(QStringLiteral("0"), {}), maximum},
        {"unreadable maximum", creditOn(QStringLiteral("doze"), {}), maximum},
        {"De above Até",
         creditOn(QStringLiteral("6"),
                  {{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}}),
         QStringLiteral("Faixas inválidas: use números e \"3\" ≤ \"2\".")},
        {"De below 1",
         creditOn(QStringLiteral("6"),
                  {{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("1")}}),
         QStringLiteral("Faixas inválidas: use números e \"0\" ≤ \"2\".")},
        {"unreadable Até after a good band",
         creditOn(QStringLiteral("6"),
                  {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")},
                   {QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("2")}}),
         QStringLiteral("Faixas inválidas: use números e \"3\" ≤ \"x\".")},
    };
    for (const Case &c : cases) {
        // Holding a QString means the draft was refused, and the string is the message shown.
        const std::variant<CreditConfig, QString> read = readCreditDraft(c.draft);
        QVERIFY2(std::holds_alternative<QString>(read), c.label);
        QCOMPARE(std::get<QString>(read), c.message);
    }
}

void CreditRulesTest::bandsAreReadInOrder()
{
    // Overlapping bands, a band past the maximum and a negative rate all pass; the rate is a
    // pt-BR decimal, and without a comma a point is the decimal mark.
    const std::variant<CreditConfig, QString> read = readCreditDraft(
        creditOn(QStringLiteral(" 12 "),
                 {{QStringLiteral("1"), QStringLiteral("3"), QString()},
                  {QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("1.234,5")},
                  {QStringLiteral("4"), QStringLiteral("20"), QStringLiteral("2.5")},
                  {QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("-1")},
                  {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("abc")}}));
    // " 12 " is read as 12 after trimming. An empty rate and "abc" both read as 0, "1.234,5" reads
    // as 1234.5, and "2.5" reads as 2.5.
    QVERIFY(std::holds_alternative<CreditConfig>(read));
    const CreditConfig config = std::get<CreditConfig>(read);
    QCOMPARE(config.maxInstallments, 12);
    QCOMPARE(config.bands.size(), 5);
    const QList<double> rates{0, 1234.5, 2.5, -1, 0};
    for (int i = 0; i < rates.size(); ++i)
        QCOMPARE(config.bands.at(i).rate, rates.at(i));
    // The band running from 4 to 20 is kept even though 20 is past the maximum of 12.
    QCOMPARE(config.bands.at(2).min, 4);
    QCOMPARE(config.bands.at(2).max, 20);
}

void CreditRulesTest::creditOffSendsOneAndNoBands()
{
    CreditDraft draft = creditOn(QStringLiteral("99"),
                                 {{QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("x")}});
    // With credit off, the maximum of 99 and the invalid band are not checked at all.
    draft.isCredit = false;
    draft.interestAbsorbedByStore = true;
    const std::variant<CreditConfig, QString> read = readCreditDraft(draft);
    QVERIFY(std::holds_alternative<CreditConfig>(read));
    const CreditConfig config = std::get<CreditConfig>(read);
    QVERIFY(!config.isCredit);
    // Credit off sends one installment and no bands, yet keeps the absorbed-interest flag.
    QCOMPARE(config.maxInstallments, 1);
    QVERIFY(config.bands.isEmpty());
    QVERIFY(config.interestAbsorbedByStore);
}

void CreditRulesTest::ratesWrittenBack()
{
    // Rates are written with a comma decimal, with no thousands separator and no trailing zeros.
    const QList<QPair<double, QString>> cases{
        {2, QStringLiteral("2")},     {2.49, QStringLiteral("2,49")},
        {0, QStringLiteral("0")},     {1234.5, QStringLiteral("1234,5")},
        {0.1, QStringLiteral("0,1")}, {-1.75, QStringLiteral("-1,75")},
    };
    for (const auto &[rate, text] : cases)
        QCOMPARE(formatRate(rate), text);
    // A new band starts from the texts 1, 1 and 0.
    QCOMPARE(newBand(), (BandTexts{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));
}

void CreditRulesTest::draftOfAMethodReadsBackTheSame()
{
    PaymentMethod method;
    method.isCredit = true;
    method.maxInstallments = 10;
    // Each band is listed as min, max and rate.
    method.interestConfig = {{1, 3, 0}, {4, 10, 2.49}};
    const CreditDraft draft = creditDraftOf(method);
    QCOMPARE(draft.maxInstallments, QStringLiteral("10"));
    QCOMPARE(draft.bands.at(1),
             (BandTexts{QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("2,49")}));
    // Reading the draft back gives the original numbers, so 2.49 survives its trip through the
    // text "2,49".
    const CreditConfig config = std::get<CreditConfig>(readCreditDraft(draft));
    QCOMPARE(config.bands.size(), 2);
    QCOMPARE(config.bands.at(1).rate, 2.49);
    QCOMPARE(config.bands.at(0).max, 3);
}

void CreditRulesTest::procedureArguments()
{
    CreditConfig config;
    config.isCredit = true;
    config.maxInstallments = 6;
    config.bands = {{1, 2, 0}, {3, 6, 1.99}};
    const QJsonObject credit = payment_method_params::creditConfig(QStringLiteral("m1"), config);
    // QJsonObject keeps its keys sorted, so the compact text has a stable order to compare
    // against.
    QCOMPARE(
        QJsonDocument(credit).toJson(QJsonDocument::Compact),
        QByteArray(R"({"p_interest_absorbed_by_store":false,"p_interest_config":[)"
                   R"({"max":2,"min":1,"rate":0},{"max":6,"min":3,"rate":1.99}],)"
                   R"("p_is_credit":true,"p_max_installments":6,"p_payment_method_id":"m1"})"));

    const QJsonObject pix = payment_method_params::pix(
        QStringLiteral("m2"), QStringLiteral("chave"), QStringLiteral("email"));
    // Exactly three keys: the method id, the key and the key type.
    QCOMPARE(pix.size(), 3);
    QCOMPARE(pix.value("p_pix_key").toString(), QStringLiteral("chave"));
    QCOMPARE(pix.value("p_pix_key_type").toString(), QStringLiteral("email"));
    const QJsonObject cleared
        = payment_method_params::pix(QStringLiteral("m2"), std::nullopt, std::nullopt);
    QVERIFY(cleared.value("p_pix_key").isNull());
    QVERIFY(cleared.value("p_pix_key_type").isNull());
}

VENDIMO_TEST_MAIN(CreditRulesTest, QCoreApplication)
#include "credit_rules_test.moc"
