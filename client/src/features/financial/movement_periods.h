#pragma once

#include "features/financial/data/financial_records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// What the financial lists decide without widgets: the period presets, the paging of at most
// 300 rows, and how the movements tab's chips change its filter. Days are the organization's
// calendar days; this computer keeps the shop's clock, so its zone is the organization's.
namespace movement_periods {

inline constexpr int pageSize = 30;
inline constexpr int maxPages = 10;
inline constexpr qint64 rowLimit = 300;

// The key of the "Período" chip (a range picked by hand) and of no period at all.
inline constexpr char customKey[] = "custom";
inline constexpr char allKey[] = "all";

// From the local midnight of the first day to 23:59:59 of the last, both in UTC.
struct Period
{
    QDateTime start;
    QDateTime end;

    friend bool operator==(const Period &, const Period &) = default;
};

struct Preset
{
    QString key;
    QString label;
};

// The chips of the period row, "Período" last. The accounts tabs offer the future presets
// too, and then say "Últ. 7" where the movements tab says "7 dias".
QList<Preset> presets(bool withFuture);

// The period of a preset key at `now`, in `zone`'s calendar; none for any other key.
std::optional<Period> presetRange(const QString &key, const QDateTime &now, const QTimeZone &zone);
std::optional<Period> presetRange(const QString &key);

// The days from `first` to `last` in `zone`'s calendar.
Period daysPeriod(const QDate &first, const QDate &last, const QTimeZone &zone);
Period daysPeriod(const QDate &first, const QDate &last);

// The dates a period can be picked in: 1 January five years back to 1 January of next year.
QDate firstPickableDate(const QDate &today);
QDate lastPickableDate(const QDate &today);

// Pages of 30 rows for `total` matching rows, held between 1 and 10.
int pageCount(qint64 total);
// More rows match than the ten pages can show.
bool isCapped(qint64 total);

// The movements tab's filter and the period chip shown selected.
struct MovementFilterState
{
    FinancialFilter filter;
    QString periodKey = QString::fromLatin1(allKey);

    // "Todas" is selected with no period, type, status or category.
    bool isAll() const;

    // "Todas": clears everything.
    void selectAll();
    // "Entradas" / "Saídas": selecting sets the type and clears the status; unselecting
    // clears the type.
    void setType(const QString &type, bool selected);
    // "Pendentes": selecting sets the status and clears the type; unselecting clears the
    // status.
    void setPending(bool selected);
    // None is "Todas" of the category menu.
    void setCategory(const std::optional<QString> &categoryId);
    // A preset chip; tapping the selected one applies it again.
    void setPreset(const QString &key, const QDateTime &now, const QTimeZone &zone);
    // A range picked with "Período".
    void setCustom(const QDate &first, const QDate &last, const QTimeZone &zone);
};

} // namespace movement_periods
