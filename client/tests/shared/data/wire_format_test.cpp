/*
 * Pins the wire-level encoders and the JSON reader with table-driven cases. Query components,
 * whole URIs and storage object paths each leave a different set of characters alone. parseJson
 * yields a value only for a body holding exactly one JSON value, scalars included.
 */
#include "shared/data/wire_format.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonObject>

class WireFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void queryComponentsAreFormEncoded_data();
    void queryComponentsAreFormEncoded();
    void uriEncodingKeepsDelimiters_data();
    void uriEncodingKeepsDelimiters();
    void objectPathsAreCleanedAndEncoded();
    void jsonScalarsAreRead_data();
    void jsonScalarsAreRead();
};

void WireFormatTest::queryComponentsAreFormEncoded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // Query components are form-encoded: a space becomes "+", so a literal "+" must be escaped to
    // "%2B" or it would read back as a space.
    QTest::newRow("space becomes plus") << "Jo hn" << QByteArray("Jo+hn");
    QTest::newRow("literal plus is escaped") << "a+b" << QByteArray("a%2Bb");
    QTest::newRow("filter punctuation") << ",():\"%" << QByteArray("%2C%28%29%3A%22%25");
    QTest::newRow("unreserved kept") << "a*b-c.d_e" << QByteArray("a*b-c.d_e");
    // Unlike the marks kept in the row above, "~" is escaped here, as are the "&" and "=" that
    // would split query pairs.
    QTest::newRow("tilde and ampersand escaped") << "~&=" << QByteArray("%7E%26%3D");
    QTest::newRow("accents as utf-8") << "ção" << QByteArray("%C3%A7%C3%A3o");
}

void WireFormatTest::queryComponentsAreFormEncoded()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(wire::encodeQueryComponent(text), expected);
}

void WireFormatTest::uriEncodingKeepsDelimiters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("space and accent") << "http://h/a b/ç.jpg" << "http://h/a%20b/%C3%A7.jpg";
    // encodeUri leaves URI delimiters such as ":", "/", "?", "&" and "=" as they are, so an
    // already built query survives.
    QTest::newRow("query kept") << "http://h/x?token=a.b&download=" << "http://h/x?token=a.b&download=";
    // A bare "%" is escaped to "%25", so the input is treated as unencoded text, not as text
    // already holding escapes.
    QTest::newRow("percent escaped") << "http://h/100%.jpg" << "http://h/100%25.jpg";
}

void WireFormatTest::uriEncodingKeepsDelimiters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(wire::encodeUri(text), expected);
}

void WireFormatTest::objectPathsAreCleanedAndEncoded()
{
    // Cleaning drops leading and trailing slashes and collapses doubled ones but keeps spaces;
    // encoding then percent-escapes each segment, "?" included, while keeping the "/" separators.
    QCOMPARE(wire::cleanObjectPath(QStringLiteral("/u1//a b.jpg/")), QStringLiteral("u1/a b.jpg"));
    QCOMPARE(wire::encodeObjectPath(QStringLiteral("/u1//a b?.jpg")), QByteArray("u1/a%20b%3F.jpg"));
}

void WireFormatTest::jsonScalarsAreRead_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("number") << QByteArray("5") << true << QJsonValue(5);
    QTest::newRow("string") << QByteArray("\"x\"") << true << QJsonValue(QStringLiteral("x"));
    QTest::newRow("null") << QByteArray("null") << true << QJsonValue(QJsonValue::Null);
    QTest::newRow("object") << QByteArray("{\"a\":1}") << true
                            << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}});
    // Two values separated by a comma are rejected rather than read as the first one.
    QTest::newRow("two values are not one") << QByteArray("1,2") << false << QJsonValue();
    QTest::newRow("text") << QByteArray("oops") << false << QJsonValue();
    QTest::newRow("empty") << QByteArray() << false << QJsonValue();
}

void WireFormatTest::jsonScalarsAreRead()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(QJsonValue, expected);
    const std::optional<QJsonValue> value = wire::parseJson(body);
    QCOMPARE(value.has_value(), valid);
    if (valid)
        QCOMPARE(*value, expected);
}

VENDIMO_TEST_MAIN(WireFormatTest, QCoreApplication)
#include "wire_format_test.moc"
