#pragma once

#include <QDate>

// A closed range of calendar days, both ends included.
struct DateRange
{
    QDate start;
    QDate end;

    bool isValid() const { return start.isValid() && end.isValid() && start <= end; }
    bool contains(const QDate &date) const { return isValid() && date >= start && date <= end; }
    friend bool operator==(const DateRange &, const DateRange &) = default;
};
