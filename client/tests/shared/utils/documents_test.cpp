/*
 * Table-driven checks of the Brazilian tax-document helpers. isCpf and isCnpj are judged on the
 * same strings, so each row fixes the result of both kinds at once. validateSupplierDocument
 * accepts an absent value or one without digits, and returns a message only for a number that
 * fails both checks. formatDocument re-punctuates input into the CPF or CNPJ mask when its digit
 * count fits one. Each _data slot feeds rows to the slot of the same name through QFETCH.
 */
#include "shared/utils/documents.h"

#include "support/test_main.h"

#include <QCoreApplication>

class DocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void checkDigitsDecideValidity_data();
    void checkDigitsDecideValidity();
    void supplierDocumentIsOptionalButChecked_data();
    void supplierDocumentIsOptionalButChecked();
    void documentsAreWrittenInTheirMask_data();
    void documentsAreWrittenInTheirMask();
};

void DocumentsTest::checkDigitsDecideValidity_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("cpf");
    QTest::addColumn<bool>("cnpj");
    // With the usual CPF weights 10 down to 2, the digits 1 to 9 sum to 210, and 2100 mod 11 is
    // 10, which gives first check digit 0. The second pass over 1234567890, with weights 11 down
    // to 2, sums to 255, and 2550 mod 11 is 9, hence "-09".
    QTest::newRow("cpf with punctuation") << "123.456.789-09" << true << false;
    QTest::newRow("cpf digits only") << "52998224725" << true << false;
    // First check digit remainder 10 counts as 0.
    QTest::newRow("cpf first check remainder ten") << "000.001.009-00" << true << false;
    QTest::newRow("cpf wrong first check digit") << "123.456.789-19" << false << false;
    QTest::newRow("cpf wrong second check digit") << "123.456.789-08" << false << false;
    // Eleven equal digits pass the check-digit arithmetic (here both check digits come out as 1),
    // so this row requires them to be rejected on their own.
    QTest::newRow("cpf repeated digits") << "111.111.111-11" << false << false;
    // Ten digits is neither the 11 of a CPF nor the 14 of a CNPJ, so both checks fail before any
    // check digit is computed.
    QTest::newRow("cpf too short") << "1234567890" << false << false;
    QTest::newRow("cnpj with punctuation") << "11.222.333/0001-81" << false << true;
    QTest::newRow("cnpj digits only") << "11444777000161" << false << true;
    QTest::newRow("cnpj wrong first check digit") << "11.222.333/0001-91" << false << false;
    QTest::newRow("cnpj wrong second check digit") << "11.222.333/0001-82" << false << false;
    // All-zero CNPJ digits pass the check-digit arithmetic too, and must still be rejected.
    QTest::newRow("cnpj repeated digits") << "00.000.000/0000-00" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("letters only") << "abc" << false << false;
}

void DocumentsTest::checkDigitsDecideValidity()
{
    QFETCH(QString, document);
    QFETCH(bool, cpf);
    QFETCH(bool, cnpj);
    QCOMPARE(isCpf(document), cpf);
    QCOMPARE(isCnpj(document), cnpj);
}

void DocumentsTest::supplierDocumentIsOptionalButChecked_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    // An absent value and a present empty one both yield no message, which value_or turns into an
    // empty string for the comparison.
    QTest::newRow("absent") << false << "" << "";
    QTest::newRow("empty") << true << "" << "";
    // Only digits count, so a value made of punctuation alone is treated as empty rather than
    // invalid.
    QTest::newRow("punctuation only counts as empty") << true << "./-" << "";
    QTest::newRow("valid cpf") << true << "529.982.247-25" << "";
    QTest::newRow("valid cnpj") << true << "11.222.333/0001-81" << "";
    // Three digits fit neither kind, so this is the only row that produces the error text.
    QTest::newRow("invalid") << true << "123" << "CPF/CNPJ inválido";
}

void DocumentsTest::supplierDocumentIsOptionalButChecked()
{
    QFETCH(bool, present);
    QFETCH(QString, document);
    QFETCH(QString, expected);
    const std::optional<QString> input = present ? std::optional<QString>(document) : std::nullopt;
    QCOMPARE(validateSupplierDocument(input).value_or(QString()), expected);
    // Masking characters are removed and the fourteen digits kept in order, independent of the row
    // data.
    QCOMPARE(sanitizeDocument(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
}

void DocumentsTest::documentsAreWrittenInTheirMask_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cnpj digits") << "11222333000181" << "11.222.333/0001-81";
    QTest::newRow("cnpj typed with its mask") << "11.222.333/0001-81" << "11.222.333/0001-81";
    QTest::newRow("cpf digits") << "52998224725" << "529.982.247-25";
    // Partial punctuation is stripped to digits before the CPF mask is applied again.
    QTest::newRow("cpf half punctuated") << "529.982247-25" << "529.982.247-25";
    // Four digits fit neither mask, so only the digits come back, with the dash removed.
    QTest::newRow("short number stays bare") << "12-34" << "1234";
    QTest::newRow("empty") << "" << "";
}

void DocumentsTest::documentsAreWrittenInTheirMask()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(formatDocument(typed), shown);
}

VENDIMO_TEST_MAIN(DocumentsTest, QCoreApplication)
#include "documents_test.moc"
