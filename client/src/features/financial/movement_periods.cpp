/*
 * Turns the period and filter chips into concrete filter values for the financial lists.
 * presetRange maps a key to whole calendar days in a zone, and daysPeriod turns those day bounds
 * into UTC instants. MovementFilterState applies each chip tap to its FinancialFilter and
 * remembers which period chip is selected. pageCount and isCapped size the paging against the
 * fixed row limit.
 */
#include "features/financial/movement_periods.h"

#include <QTime>

#include <algorithm>

namespace movement_periods {

namespace {

QDateTime startOf(const QDate &day, const QTimeZone &zone)
{
    // Midnight in the given zone, converted to UTC so the filter carries absolute instants.
    return QDateTime(day, QTime(0, 0), zone).toUTC();
}

QDateTime endOf(const QDate &day, const QTimeZone &zone)
{
    // Ending one second before the next midnight keeps the following day out of the range.
    return QDateTime(day, QTime(23, 59, 59), zone).toUTC();
}

} // namespace

QList<Preset> presets(bool withFuture)
{
    QList<Preset> list{{QStringLiteral("today"), QStringLiteral("Hoje")},
                       {QStringLiteral("yesterday"), QStringLiteral("Ontem")}};
    if (withFuture) {
        list += {{QStringLiteral("7d"), QStringLiteral("Últ. 7")},
                 {QStringLiteral("15d"), QStringLiteral("Últ. 15")},
                 {QStringLiteral("30d"), QStringLiteral("Últ. 30")},
                 {QStringLiteral("next7"), QStringLiteral("Próx. 7")},
                 {QStringLiteral("next15"), QStringLiteral("Próx. 15")},
                 {QStringLiteral("next30"), QStringLiteral("Próx. 30")}};
    } else {
        list += {{QStringLiteral("7d"), QStringLiteral("7 dias")},
                 {QStringLiteral("15d"), QStringLiteral("15 dias")},
                 {QStringLiteral("30d"), QStringLiteral("30 dias")}};
    }
    list.append({QString::fromLatin1(customKey), QStringLiteral("Período")});
    return list;
}

std::optional<Period> presetRange(const QString &key, const QDateTime &now, const QTimeZone &zone)
{
    // Whole calendar days: "7d" is the six days before today and today, "next7" today and
    // the six days after it.
    const QDate today = now.toTimeZone(zone).date();
    QDate first = today;
    QDate last = today;
    if (key == QLatin1String("yesterday")) {
        first = last = today.addDays(-1);
    } else if (key == QLatin1String("7d")) {
        // If today is the 10th, first becomes the 4th, so "7d" spans seven days counting today;
        // "next15" likewise runs from the 10th to the 24th.
        first = today.addDays(-6);
    } else if (key == QLatin1String("15d")) {
        first = today.addDays(-14);
    } else if (key == QLatin1String("30d")) {
        first = today.addDays(-29);
    } else if (key == QLatin1String("next7")) {
        last = today.addDays(6);
    } else if (key == QLatin1String("next15")) {
        last = today.addDays(14);
    } else if (key == QLatin1String("next30")) {
        last = today.addDays(29);
    } else if (key != QLatin1String("today")) {
        return std::nullopt;
    }
    return daysPeriod(first, last, zone);
}

std::optional<Period> presetRange(const QString &key)
{
    return presetRange(key, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

Period daysPeriod(const QDate &first, const QDate &last, const QTimeZone &zone)
{
    return {startOf(first, zone), endOf(last, zone)};
}

Period daysPeriod(const QDate &first, const QDate &last)
{
    return daysPeriod(first, last, QTimeZone::systemTimeZone());
}

QDate firstPickableDate(const QDate &today)
{
    return QDate(today.year() - 5, 1, 1);
}

QDate lastPickableDate(const QDate &today)
{
    return QDate(today.year() + 1, 1, 1);
}

int pageCount(qint64 total)
{
    // Ceiling division: 61 rows give 3 pages, 0 rows give 0 and are raised to 1, and 301 rows give
    // 11 and are cut to 10.
    const qint64 pages = (total + pageSize - 1) / pageSize;
    return int(std::clamp<qint64>(pages, 1, maxPages));
}

bool isCapped(qint64 total)
{
    // Exactly 300 rows still fit the ten pages of 30; 301 are capped.
    return total > rowLimit;
}

bool MovementFilterState::isAll() const
{
    // periodKey is not consulted, only the bounds, so a key that set no range, such as allKey,
    // still counts as all.
    return !filter.from && !filter.to && !filter.movementType && !filter.status
           && !filter.categoryId;
}

void MovementFilterState::selectAll()
{
    filter = FinancialFilter{};
    periodKey = QString::fromLatin1(allKey);
}

void MovementFilterState::setType(const QString &type, bool selected)
{
    if (selected) {
        filter.movementType = type;
        // Type and pending exclude each other: selecting one chip clears the other's value.
        filter.status.reset();
    } else {
        filter.movementType.reset();
    }
}

void MovementFilterState::setPending(bool selected)
{
    if (selected) {
        filter.status = QStringLiteral("pending");
        filter.movementType.reset();
    } else {
        filter.status.reset();
    }
}

void MovementFilterState::setCategory(const std::optional<QString> &categoryId)
{
    filter.categoryId = categoryId;
}

void MovementFilterState::setPreset(const QString &key, const QDateTime &now, const QTimeZone &zone)
{
    const std::optional<Period> period = presetRange(key, now, zone);
    periodKey = key;
    // A key with no range, such as allKey, clears both bounds while periodKey still records the
    // key.
    filter.from = period ? std::optional(period->start) : std::nullopt;
    filter.to = period ? std::optional(period->end) : std::nullopt;
}

void MovementFilterState::setCustom(const QDate &first, const QDate &last, const QTimeZone &zone)
{
    const Period period = daysPeriod(first, last, zone);
    periodKey = QString::fromLatin1(customKey);
    filter.from = period.start;
    filter.to = period.end;
}

} // namespace movement_periods
