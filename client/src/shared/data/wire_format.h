#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// Encodings and JSON reading shared by the REST, auth and storage requests.
namespace wire {

// application/x-www-form-urlencoded, as browsers' URLSearchParams writes it: letters, digits
// and "*-._" stay, a space becomes "+", everything else (a literal "+" too) is %XX of UTF-8.
QByteArray encodeQueryComponent(const QString &text);

// A path segment with every byte outside "A-Za-z0-9-._~" percent-encoded ("/" included).
QByteArray encodePathSegment(const QString &segment);

// An object path of a storage bucket: leading and trailing "/" dropped, "//" collapsed, each
// segment percent-encoded.
QByteArray encodeObjectPath(const QString &path);
QString cleanObjectPath(const QString &path);

// Like JavaScript's encodeURI: keeps the URI's own delimiters and encodes the rest.
QString encodeUri(const QString &text);

// Any JSON text, scalars included ("5", "\"x\"", "null"). None when it is not JSON.
std::optional<QJsonValue> parseJson(const QByteArray &body);

// The first string among the given keys of a JSON object, else an empty text.
QString firstString(const QJsonValue &object, std::initializer_list<const char *> keys);

// A local time as the backend's zone-less parameters take it ("2025-03-05T14:30:00"): the
// backend reads it in the organization's zone, whatever the zone of this machine.
QString localInstantText(const QDateTime &instant);

// An instant as the backend's zoned parameters and filters take it: UTC ISO-8601 with
// milliseconds ("2025-03-05T17:30:00.000Z").
QString utcInstantText(const QDateTime &instant);

// A calendar date as "yyyy-MM-dd", the year padded to four digits.
QString calendarDateText(const QDate &date);

} // namespace wire
