/*
 * Checks buildPixPayload and its helpers pix::crc16 and pix::sanitize against static PIX charge
 * payloads. A payload is a run of fields, each made of a two-digit id, a two-digit length and a
 * value. readFields parses a payload back that way, and field picks one top-level value by id, so
 * tests can check single fields as well as the whole grid. Whole-payload rows compare exact text,
 * including the trailing checksum field. Other slots cover the CRC variant, text sanitizing with
 * length limits, when the amount field appears and how the key sits inside the account field.
 */
#include "features/sales/pix_payload.h"

#include "support/test_main.h"

#include <QCoreApplication>

#include <optional>

// Lets QTest carry std::optional<double> in data columns, so a row can have no amount at all.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Reads the payload back as a bank's app does: id, length, value, to the end. A length that
// disagrees with its value leaves the reader off the grid, so the fields come out wrong.
Fields readFields(const QString &payload)
{
    Fields fields;
    qsizetype at = 0;
    while (at + 4 <= payload.size()) {
        const QString id = payload.mid(at, 2);
        bool ok = false;
        const int length = payload.mid(at + 2, 2).toInt(&ok);
        // A length that is not numeric, or one that runs past the end, rejects the whole payload
        // with an empty list.
        if (!ok || at + 4 + length > payload.size())
            return {};
        fields.append({id, payload.mid(at + 4, length)});
        at += 4 + length;
    }
    // Leftover characters too short for a header also reject the payload, so a non-empty result
    // means the fields tile the text exactly.
    return at == payload.size() ? fields : Fields{};
}

// Looks at top-level fields only; a nested value, such as the key inside field 26, needs
// readFields run on that value.
std::optional<QString> field(const QString &payload, const QString &id)
{
    for (const auto &[fieldId, value] : readFields(payload)) {
        if (fieldId == id)
            return value;
    }
    return std::nullopt;
}

const QString exampleKey = QStringLiteral("00000000-0000-4000-8000-000000000000");

} // namespace

// The static PIX charge: what a banking app reads from the QR code must be exactly what the
// Central Bank's format prescribes, or the app refuses the code.
class PixPayloadTest : public QObject
{
    Q_OBJECT

private slots:
    void wholePayloadsMatchByteForByte_data();
    void wholePayloadsMatchByteForByte();
    void checksumIsCcittFalse();
    void sanitizingKeepsWhatBankAppsAccept_data();
    void sanitizingKeepsWhatBankAppsAccept();
    void amountFieldOnlyForPositiveAmounts_data();
    void amountFieldOnlyForPositiveAmounts();
    void keyIsTrimmedAndSizesTheAccountField();
    void namesAndCitiesAreSanitizedInThePayload();
};

void PixPayloadTest::wholePayloadsMatchByteForByte_data()
{
    // Expected texts were computed apart from this code, with an independent CRC routine.
    QTest::addColumn<std::optional<double>>("amount");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("worked example")
        << std::optional<double>(10.50) << exampleKey << QStringLiteral("SAO PAULO")
        << QStringLiteral("LOJA EXEMPLO")
        << QStringLiteral("00020126580014BR.GOV.BCB.PIX013600000000-0000-4000-8000-000000000000"
                          "520400005303986540510.505802BR5912LOJA EXEMPLO6009SAO PAULO"
                          "62070503***63041829");
    // A checksum with a leading zero and letters: padded and upper case.
    QTest::newRow("checksum 0EF5")
        << std::optional<double>(0.16) << QStringLiteral("loja@exemplo.com.br")
        << QStringLiteral("Campinas") << QStringLiteral("Padaria Pão Quente")
        << QStringLiteral("00020126410014BR.GOV.BCB.PIX0119loja@exemplo.com.br520400005303986"
                          "54040.165802BR5918Padaria Pao Quente6008Campinas62070503***"
                          "63040EF5");
    // No amount omits field 54 entirely. A name of only emoji sanitizes to nothing but still goes
    // out as field 59 with length 00.
    QTest::newRow("open amount, empty name")
        << std::optional<double>() << QStringLiteral("+5511987654321")
        << QStringLiteral("SAO PAULO") << QStringLiteral("🛒🛍️")
        << QStringLiteral("00020126360014BR.GOV.BCB.PIX0114+5511987654321520400005303986"
                          "5802BR59006009SAO PAULO62070503***63046DC4");
}

void PixPayloadTest::wholePayloadsMatchByteForByte()
{
    QFETCH(std::optional<double>, amount);
    QFETCH(QString, key);
    QFETCH(QString, city);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString payload = buildPixPayload(amount, key, city, name);
    QCOMPARE(payload, expected);
    // Ten top-level fields with an amount and nine without. A wrong length anywhere would make
    // readFields return none.
    QCOMPARE(readFields(payload).size(), 10 - (amount ? 0 : 1));
}

void PixPayloadTest::checksumIsCcittFalse()
{
    // The catalogue check value of CRC-16/CCITT-FALSE; a reflected or XOR-ed variant differs.
    QCOMPARE(pix::crc16(QStringLiteral("123456789")), quint16(0x29B1));
    // An empty input processes no bytes, so the result is the initial register value.
    QCOMPARE(pix::crc16(QString()), quint16(0xFFFF));
    // Same inputs as the worked example, whose full text is 146 characters long.
    QCOMPARE(buildPixPayload(10.5, exampleKey, QStringLiteral("SAO PAULO"),
                             QStringLiteral("LOJA EXEMPLO"))
                 .size(),
             146);
}

void PixPayloadTest::sanitizingKeepsWhatBankAppsAccept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accents, within the limit")
        << QStringLiteral("Açaí do João Ltda") << 25 << QStringLiteral("Acai do Joao Ltda");
    QTest::newRow("city cut to 15")
        << QStringLiteral("São José dos Campos") << 15 << QStringLiteral("Sao Jose dos Ca");
    QTest::newRow("every mapped letter")
        << QStringLiteral("ÀÁÂÃÄàáâãäÈÉÊËèéêëÌÍÎÏìíîïÒÓÔÕÖòóôõöÙÚÛÜùúûüÇç") << 100
        << QStringLiteral("AAAAAaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCc");
    // Letters outside the map are dropped, not replaced. Trimming happens afterwards, so the space
    // left before the dropped ß is removed.
    QTest::newRow("unmapped letters are dropped")
        << QStringLiteral("Ñandú Åsa Ýpsilon ß") << 25 << QStringLiteral("andu sa psilon");
    QTest::newRow("decomposed accents")
        << QStringLiteral("Sa\u0303o Jose\u0301") << 15 << QStringLiteral("Sao Jose");
    QTest::newRow("only emoji") << QStringLiteral("🛒🛍️") << 25 << QString();
    // Tab, newline and no-break space are removed outright, not turned into plain spaces.
    QTest::newRow("control characters and no-break space")
        << QStringLiteral("Loja\tCentral\n\u00A0") << 25 << QStringLiteral("LojaCentral");
    // Blanks are trimmed before the text is cut to the limit.
    QTest::newRow("trimmed before the cut")
        << QStringLiteral("   Loja   ") << 3 << QStringLiteral("Loj");
    // Because trimming comes before the cut, a blank that lands at the limit survives: the 25th
    // character here is a space.
    QTest::newRow("blank at the cut stays") << QStringLiteral("Mercadinho do Bairro Bom Preço")
                                            << 25 << QStringLiteral("Mercadinho do Bairro Bom ");
    // Lower case and ASCII punctuation pass through unchanged.
    QTest::newRow("case and punctuation kept")
        << QStringLiteral("loja & Cia. ~{1}") << 25 << QStringLiteral("loja & Cia. ~{1}");
}

void PixPayloadTest::sanitizingKeepsWhatBankAppsAccept()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(pix::sanitize(text, limit), expected);
}

void PixPayloadTest::amountFieldOnlyForPositiveAmounts_data()
{
    QTest::addColumn<std::optional<double>>("amount");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("none") << std::optional<double>() << std::optional<QString>();
    QTest::newRow("zero") << std::optional<double>(0.0) << std::optional<QString>();
    QTest::newRow("negative") << std::optional<double>(-5.0) << std::optional<QString>();
    QTest::newRow("cents") << std::optional<double>(0.05)
                           << std::optional<QString>(QStringLiteral("0.05"));
    QTest::newRow("one decimal") << std::optional<double>(1234.5)
                                 << std::optional<QString>(QStringLiteral("1234.50"));
    // No grouping separator, a point as the decimal separator and always two decimals.
    QTest::newRow("no thousands separator")
        << std::optional<double>(1250000.0) << std::optional<QString>(QStringLiteral("1250000.00"));
    // 0.1 + 0.2 is slightly above 0.3 in binary and still formats as 0.30.
    QTest::newRow("sum of tenths")
        << std::optional<double>(0.1 + 0.2) << std::optional<QString>(QStringLiteral("0.30"));
    // 2.675 is 2.67499... in binary; the user's total reads 2,68.
    QTest::newRow("half cent rounds up")
        << std::optional<double>(2.675) << std::optional<QString>(QStringLiteral("2.68"));
}

void PixPayloadTest::amountFieldOnlyForPositiveAmounts()
{
    QFETCH(std::optional<double>, amount);
    QFETCH(std::optional<QString>, expected);
    const QString payload
        = buildPixPayload(amount, exampleKey, QStringLiteral("SAO PAULO"), QStringLiteral("LOJA"));
    // When there is no positive amount, field 54 is absent, and the empty optional equals the
    // empty expected value.
    QCOMPARE(field(payload, QStringLiteral("54")), expected);
    // Whatever the amount, the payload still parses as a complete grid.
    QVERIFY(!readFields(payload).isEmpty());
}

void PixPayloadTest::keyIsTrimmedAndSizesTheAccountField()
{
    // Leading and trailing whitespace, tabs and newlines included, is trimmed from the key, giving
    // the same payload as the bare key.
    const QString padded = QStringLiteral("  \t") + exampleKey + QStringLiteral(" \n");
    const QString payload = buildPixPayload(10.5, padded, QStringLiteral("SAO PAULO"),
                                            QStringLiteral("LOJA EXEMPLO"));
    QCOMPARE(payload, buildPixPayload(10.5, exampleKey, QStringLiteral("SAO PAULO"),
                                      QStringLiteral("LOJA EXEMPLO")));
    const std::optional<QString> account = field(payload, QStringLiteral("26"));
    QVERIFY(account);
    // Four header characters plus the 14 of the domain value, then four more plus the key's 36
    // characters, come to 58.
    QCOMPARE(account->size(), 58);
    QCOMPARE(readFields(*account), (Fields{{QStringLiteral("00"), QStringLiteral("BR.GOV.BCB.PIX")},
                                           {QStringLiteral("01"), exampleKey}}));
    // Inner blanks belong to the key: it is used as registered.
    const QString spaced = QStringLiteral("loja exemplo@mail.com");
    // With an empty amount, city and name, only the key inside field 26 is checked: its second
    // nested value keeps the inner space.
    QCOMPARE(
        readFields(*field(buildPixPayload({}, spaced, {}, {}), QStringLiteral("26"))).at(1).second,
        spaced);
}

void PixPayloadTest::namesAndCitiesAreSanitizedInThePayload()
{
    const QString payload
        = buildPixPayload(std::nullopt, exampleKey, QStringLiteral("  São José dos Campos"),
                          QStringLiteral("Mercadinho do Bairro Bom Preço"));
    // The 25-character name limit and the 15-character city limit apply inside the payload too,
    // with the city's leading blanks trimmed first.
    QCOMPARE(field(payload, QStringLiteral("59")), QStringLiteral("Mercadinho do Bairro Bom "));
    QCOMPARE(field(payload, QStringLiteral("60")), QStringLiteral("Sao Jose dos Ca"));
    const QStringList order = [&] {
        QStringList ids;
        for (const auto &[id, value] : readFields(payload))
            ids << id;
        return ids;
    }();
    // The field order is fixed. With no amount, 54 is absent between 53 and 58.
    QCOMPARE(order,
             (QStringList{QStringLiteral("00"), QStringLiteral("26"), QStringLiteral("52"),
                          QStringLiteral("53"), QStringLiteral("58"), QStringLiteral("59"),
                          QStringLiteral("60"), QStringLiteral("62"), QStringLiteral("63")}));
}

VENDIMO_TEST_MAIN(PixPayloadTest, QCoreApplication)

#include "pix_payload_test.moc"
