/*
 * Provides percent-encoders for query values, path segments, storage object paths and whole URIs.
 * It also has a JSON reader that accepts bare scalars and the text forms of dates and instants
 * sent to the backend. Every encoder works on the UTF-8 bytes one at a time, so a non-ASCII
 * character becomes several %XX triples.
 */
#include "shared/data/wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

namespace wire {

namespace {

bool isAlphaNumeric(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void appendEscaped(QByteArray &out, char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Converting to unsigned keeps bytes above 0x7F in range of the table. "é" is UTF-8 C3 A9 and
    // becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    out.append('%');
    out.append(kHex[byte >> 4]);
    out.append(kHex[byte & 0x0F]);
}

} // namespace

QByteArray encodeQueryComponent(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Three bytes per input byte is the worst case, when every byte is escaped.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // "a b+c" becomes "a+b%2Bc": the space turns into "+" and the literal "+" is escaped, so
        // the two stay distinct.
        if (isAlphaNumeric(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out.append(c);
        else if (c == ' ')
            out.append('+');
        else
            appendEscaped(out, c);
    }
    return out;
}

QByteArray encodePathSegment(const QString &segment)
{
    const QByteArray utf8 = segment.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isAlphaNumeric(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out.append(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

QString cleanObjectPath(const QString &path)
{
    // "/a//b/" becomes "a/b", and a path of only slashes becomes empty.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

QByteArray encodeObjectPath(const QString &path)
{
    QByteArray out;
    // An empty cleaned path gives an empty result with no separators.
    const QStringList parts = cleanObjectPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!out.isEmpty())
            out.append('/');
        out.append(encodePathSegment(part));
    }
    return out;
}

QString encodeUri(const QString &text)
{
    // URI delimiters and "#" pass through unchanged, while "%" is not kept. So "a b/c?d" gives
    // "a%20b/c?d" and an existing "%41" is escaped again to "%2541".
    static const QByteArray kKept = QByteArrayLiteral(";,/?:@&=+$-_.!~*'()#");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isAlphaNumeric(c) || kKept.contains(c))
            out.append(c);
        else
            appendEscaped(out, c);
    }
    // The output holds only ASCII bytes, so the Latin-1 conversion keeps it exactly.
    return QString::fromLatin1(out);
}

std::optional<QJsonValue> parseJson(const QByteArray &body)
{
    // QJsonDocument reads only objects and arrays; a procedure may answer a bare scalar, so
    // the text is read as the one element of an array.
    QJsonParseError error{};
    // "5" is read as "[5]", one element. "1,2" becomes "[1,2]", which has two elements and is
    // rejected. An empty body becomes "[]" and is rejected as well.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()
        || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

QString firstString(const QJsonValue &object, std::initializer_list<const char *> keys)
{
    // A value that is not an object reads as an empty object, giving empty text. A key holding a
    // number or null is skipped in favour of the next key.
    const QJsonObject fields = object.toObject();
    for (const char *key : keys) {
        const QJsonValue value = fields.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return {};
}

QString localInstantText(const QDateTime &instant)
{
    // No zone marker and no milliseconds: the wall-clock time of this machine's zone is sent as it
    // is.
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString utcInstantText(const QDateTime &instant)
{
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

QString calendarDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace wire
