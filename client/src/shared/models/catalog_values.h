#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How every record reads numbers, texts, instants and embedded product pictures out of
// backend rows. Rows are lenient: a missing or null value gives the record's default.

// Missing or null is 0; a number is itself; anything else is read as text ("12.5"), 0 when
// that fails.
double asDouble(const QJsonValue &value);

// A present value through asDouble; none when missing or null.
std::optional<double> optionalDouble(const QJsonValue &value);

// A whole number: a present value through asDouble, the fraction dropped; none when missing
// or null.
std::optional<int> optionalInteger(const QJsonValue &value);

// A number the record cannot do without: a type error when it is missing or not a number.
double requiredNumber(const QJsonObject &row, QLatin1String key, const QString &record);

// Text or none when missing or null; other types give their text form.
std::optional<QString> optionalText(const QJsonValue &value);

// An ISO-8601 instant; none when missing, null or unreadable.
std::optional<QDateTime> instantOf(const QJsonValue &value);

// An instant the record cannot do without: a type error when it is missing or unreadable.
QDateTime requiredInstant(const QJsonObject &row, QLatin1String key, const QString &record);

// A calendar date sent as "yyyy-MM-dd" (only the first ten characters count); none when
// missing, null or unreadable.
std::optional<QDate> optionalDate(const QJsonValue &value);

// An instant a list must show anyway: missing or unreadable reads as now rather than dropping
// the row.
QDateTime instantOrNow(const QJsonValue &value);

// Every object of a JSON list through Record::fromJson; empty for anything but a list.
template <typename Record> QList<Record> recordsOf(const QJsonValue &rows)
{
    QList<Record> records;
    for (const QJsonValue &row : rows.toArray())
        records.append(Record::fromJson(row.toObject()));
    return records;
}

// The text at `key` of the embedded object `object` of a row; none when either is missing.
std::optional<QString> embeddedText(const QJsonObject &row, QLatin1String object,
                                    QLatin1String key);

// A text the record cannot do without (an id): a type error when it is missing or not text.
QString requiredText(const QJsonObject &row, QLatin1String key, const QString &record);

// The row's product_images paths by ascending sort_order (missing or null counting as 0, a
// fraction truncated), skipping pictures without a path. Empty for anything but an object.
QStringList imagePathsOf(const QJsonValue &row);

// The cover: the first of imagePathsOf, none when there is no picture.
std::optional<QString> coverPathOf(const QJsonValue &row);

// A copy of the row whose product_images list is in display order.
QJsonObject withSortedImages(const QJsonObject &row);
