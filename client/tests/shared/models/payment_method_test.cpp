/*
 * Checks how payment methods and their interest bands are read from rows, written back to JSON and
 * looked up by installment count, and how payment codes get their labels. Reading fills defaults
 * for missing flags and tolerates a non-list band field or stray non-object elements. A band
 * object with a missing, null or text number makes the whole read throw StateError.
 */
#include "shared/models/payment_method.h"

#include "shared/errors/state_error.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Parses a JSON literal into an object; invalid text gives an empty object.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// How payment methods and their interest bands are read, written back and looked up.
class PaymentMethodTest : public QObject
{
    Q_OBJECT

private slots:
    void readsDefaultsAndBands();
    void bandsWithAMissingOrTextNumberFailTheRead_data();
    void bandsWithAMissingOrTextNumberFailTheRead();
    void rateForTakesTheFirstBandHoldingTheCount_data();
    void rateForTakesTheFirstBandHoldingTheCount();
    void bandsWriteBackTheirThreeKeys();
    void labelsOfPaymentCodes_data();
    void labelsOfPaymentCodes();
};

void PaymentMethodTest::readsDefaultsAndBands()
{
    const PaymentMethod bare
        = PaymentMethod::fromJson(parsed(R"({"id": "m1", "code": "cash", "label": "Dinheiro"})"));
    // Missing fields default to active, not system, not credit, interest not absorbed by the
    // store, one installment, no bands and no PIX key or key type.
    QVERIFY(bare.active);
    QVERIFY(!bare.isSystem && !bare.isCredit && !bare.interestAbsorbedByStore);
    QCOMPARE(bare.maxInstallments, 1);
    QVERIFY(bare.interestConfig.isEmpty());
    QVERIFY(!bare.pixKey && !bare.pixKeyType);

    const PaymentMethod credit = PaymentMethod::fromJson(parsed(R"({
        "id": "m2", "code": "credit", "label": "Crédito", "active": false, "is_system": true,
        "is_credit": true, "max_installments": 6.9, "interest_absorbed_by_store": true,
        "pix_key": null, "pix_key_type": "email",
        "interest_config": [{"min": 2.7, "max": 3, "rate": 1.99}, "junk", 4,
                            {"min": 4, "max": 6, "rate": 2.49}]})"));
    QVERIFY(!credit.active && credit.isSystem && credit.isCredit);
    QVERIFY(credit.interestAbsorbedByStore);
    // Fractional numbers are truncated: 6.9 installments become 6.
    QCOMPARE(credit.maxInstallments, 6);
    QCOMPARE(credit.pixKeyType, QStringLiteral("email"));
    // Elements that are not objects are skipped; bounds lose their fraction.
    QCOMPARE(credit.interestConfig.size(), 2);
    QCOMPARE(credit.interestConfig[0].min, 2);
    QCOMPARE(credit.interestConfig[1].rate, 2.49);

    const PaymentMethod notAList = PaymentMethod::fromJson(
        parsed(R"({"id": "m3", "code": "x1", "label": "X", "interest_config": {"min": 1}})"));
    // An interest_config that is an object rather than an array yields no bands instead of
    // failing.
    QVERIFY(notAList.interestConfig.isEmpty());
}

void PaymentMethodTest::bandsWithAMissingOrTextNumberFailTheRead_data()
{
    QTest::addColumn<QString>("band");
    QTest::newRow("missing rate") << R"({"min": 2, "max": 3})";
    QTest::newRow("null max") << R"({"min": 2, "max": null, "rate": 1})";
    QTest::newRow("min as text") << R"({"min": "2", "max": 3, "rate": 1})";
}

void PaymentMethodTest::bandsWithAMissingOrTextNumberFailTheRead()
{
    QFETCH(QString, band);
    // The band text is spliced into an otherwise valid row, so any throw comes from the band
    // alone.
    const QByteArray row = QStringLiteral(R"({"id": "m", "code": "credit", "label": "C",
        "interest_config": [%1]})")
                               .arg(band)
                               .toUtf8();
    QVERIFY_THROWS_EXCEPTION(StateError, PaymentMethod::fromJson(parsed(row.constData())));
}

void PaymentMethodTest::rateForTakesTheFirstBandHoldingTheCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("rate");
    QTest::newRow("below every band") << 1 << 0.0;
    QTest::newRow("upper bound of the first band") << 3 << 1.99;
    QTest::newRow("lower bound of the second") << 4 << 2.49;
    QTest::newRow("overlap: the first band wins") << 6 << 2.49;
    QTest::newRow("above every band") << 13 << 0.0;
}

void PaymentMethodTest::rateForTakesTheFirstBandHoldingTheCount()
{
    QFETCH(int, count);
    QFETCH(double, rate);
    PaymentMethod method;
    // Bands are inclusive at both ends and searched in list order: 6 falls in both {4,12} and
    // {6,6}, and the earlier band's 2.49 wins. A count outside every band gets rate 0.
    method.interestConfig = {{2, 3, 1.99}, {4, 12, 2.49}, {6, 6, 9.0}};
    QCOMPARE(method.rateFor(count), rate);
}

void PaymentMethodTest::bandsWriteBackTheirThreeKeys()
{
    const QJsonArray written = interestConfigJson({{2, 3, 1.99}, {4, 12, 2.5}});
    QCOMPARE(written.size(), 2);
    const QJsonObject first = written.first().toObject();
    // keys() returns keys sorted, so this checks that exactly these three keys are written,
    // whatever their written order.
    QCOMPARE(first.keys(), (QStringList{"max", "min", "rate"}));
    QCOMPARE(first.value("min").toInteger(), 2);
    QCOMPARE(first.value("rate").toDouble(), 1.99);
    // What is written reads back unchanged.
    const InterestRule again = InterestRule::fromJson(written.last().toObject());
    QCOMPARE(again.max, 12);
    QCOMPARE(again.rate, 2.5);
}

void PaymentMethodTest::labelsOfPaymentCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("cash") << "cash"
                          << "Dinheiro";
    QTest::newRow("pix") << "pix"
                         << "PIX";
    QTest::newRow("transfer") << "transfer"
                              << "Transferência";
    QTest::newRow("other") << "other"
                           << "Outros";
    QTest::newRow("pending") << "pending"
                             << "Pendente";
    QTest::newRow("credit") << "credit"
                            << "Crédito";
    QTest::newRow("debit") << "debit"
                           << "Débito";
    // A code with no built-in label is shown as the code itself.
    QTest::newRow("a code the organization made") << "vale_refeicao"
                                                  << "vale_refeicao";
}

void PaymentMethodTest::labelsOfPaymentCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(paymentMethodLabel(code), label);
}

VENDIMO_TEST_MAIN(PaymentMethodTest, QCoreApplication)
#include "payment_method_test.moc"
