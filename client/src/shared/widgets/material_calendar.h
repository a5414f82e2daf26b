#pragma once

#include "shared/widgets/date_range.h"

#include <QCalendarWidget>

// QCalendarWidget in Brazilian Portuguese drawn the Material way: round day cells, today
// outlined, the selected day (or both ends of a range) filled with the primary colour and the
// days between them on a tinted band. Weeks start on Sunday.
class MaterialCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit MaterialCalendar(QWidget *parent = nullptr);

    // In range mode the single selection is not drawn; the range is.
    void setRangeMode(bool enabled);
    void setRange(const QDate &start, const QDate &end);

    // The calendar of the pickers is fixed, so "today" can be pinned in tests.
    void setToday(const QDate &today);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    bool m_rangeMode = false;
    QDate m_rangeStart;
    QDate m_rangeEnd;
    QDate m_today;
};
