/*
 * Implements the shared readers that each record's fromJson uses to turn backend JSON values into
 * numbers, texts, instants, dates and picture paths. Optional readers return none for missing or
 * null and coerce other types. Required readers throw StateError with the record name and key when
 * the value is absent or of the wrong type. The image helpers sort product_images by a sort_order
 * read through asDouble before taking paths.
 */
#include "shared/models/catalog_values.h"

#include "shared/errors/state_error.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

const QLatin1String imagesKey("product_images");
const QLatin1String sortOrderKey("sort_order");
const QLatin1String imagePathKey("image_path");

// Goes through asDouble, so a missing order counts as 0 and 2.9 sorts as 2.
qint64 sortOrderOf(const QJsonValue &image)
{
    const double order = asDouble(image.toObject().value(sortOrderKey));
    return static_cast<qint64>(std::trunc(order));
}

QJsonArray sortedImages(const QJsonArray &images)
{
    QList<QJsonValue> list(images.begin(), images.end());
    // stable_sort keeps pictures with equal sort_order in their backend order, so ties do not
    // reshuffle from one load to the next.
    std::stable_sort(list.begin(), list.end(), [](const QJsonValue &a, const QJsonValue &b) {
        return sortOrderOf(a) < sortOrderOf(b);
    });
    QJsonArray sorted;
    for (const QJsonValue &image : list)
        sorted.append(image);
    return sorted;
}

} // namespace

double asDouble(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return 0.0;
    if (value.isDouble())
        return value.toDouble();
    QString text;
    // Booleans become "true" or "false", which the parse below rejects, so they read as 0.
    if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        text = value.toVariant().toString();
    // Strings read through their trimmed text, e.g. " 12.5 " gives 12.5 and "abc" gives 0.
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    // A parse that yields infinity or NaN also reads as 0, so callers only see finite numbers.
    return ok && std::isfinite(parsed) ? parsed : 0.0;
}

std::optional<double> optionalDouble(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return asDouble(value);
}

std::optional<int> optionalInteger(const QJsonValue &value)
{
    const std::optional<double> number = optionalDouble(value);
    if (!number)
        return std::nullopt;
    // The fraction is dropped before clamping to the int range: -3.7 gives -3, and 5e10 gives
    // 2147483647 instead of overflowing the cast.
    return static_cast<int>(std::clamp(std::trunc(*number), -2147483648.0, 2147483647.0));
}

double requiredNumber(const QJsonObject &row, QLatin1String key, const QString &record)
{
    const QJsonValue value = row.value(key);
    // Only a JSON number passes; a numeric string such as "10" still throws, unlike the lenient
    // readers.
    if (!value.isDouble())
        throw StateError(QStringLiteral("%1 sem %2 numérico.").arg(record, key));
    return value.toDouble();
}

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    // A non-text value takes its variant text form, e.g. the number 42 gives "42".
    return value.toVariant().toString();
}

std::optional<QDateTime> instantOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // A string this ISO format cannot read gives an invalid instant and so none.
    const QDateTime instant = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!instant.isValid())
        return std::nullopt;
    return instant;
}

QDateTime requiredInstant(const QJsonObject &row, QLatin1String key, const QString &record)
{
    const std::optional<QDateTime> instant = instantOf(row.value(key));
    if (!instant)
        throw StateError(QStringLiteral("%1 sem %2 legível.").arg(record, key));
    return *instant;
}

std::optional<QDate> optionalDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Only the first ten characters are parsed, so a full timestamp yields its calendar day.
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDateTime instantOrNow(const QJsonValue &value)
{
    // value_or's argument is evaluated first, so the current time is taken on every call, even
    // when the value is readable.
    return instantOf(value).value_or(QDateTime::currentDateTime());
}

std::optional<QString> embeddedText(const QJsonObject &row, QLatin1String object, QLatin1String key)
{
    // toObject on a missing or non-object value gives an empty object, whose missing key then
    // reads as none.
    return optionalText(row.value(object).toObject().value(key));
}

QString requiredText(const QJsonObject &row, QLatin1String key, const QString &record)
{
    const QJsonValue value = row.value(key);
    if (!value.isString())
        throw StateError(QStringLiteral("%1 sem %2 em texto.").arg(record, key));
    return value.toString();
}

QStringList imagePathsOf(const QJsonValue &row)
{
    if (!row.isObject())
        return {};
    QStringList paths;
    for (const QJsonValue &image : sortedImages(row.toObject().value(imagesKey).toArray())) {
        const QJsonValue path = image.toObject().value(imagePathKey);
        // Pictures whose image_path is missing or null are skipped; a non-text path keeps its
        // variant text form.
        if (!path.isUndefined() && !path.isNull())
            paths.append(path.toVariant().toString());
    }
    return paths;
}

std::optional<QString> coverPathOf(const QJsonValue &row)
{
    const QStringList paths = imagePathsOf(row);
    if (paths.isEmpty())
        return std::nullopt;
    return paths.first();
}

QJsonObject withSortedImages(const QJsonObject &row)
{
    QJsonObject copy = row;
    const QJsonValue images = row.value(imagesKey);
    // When product_images is absent or not a list, the copy is returned unchanged.
    if (images.isArray())
        copy.insert(imagesKey, sortedImages(images.toArray()));
    return copy;
}
