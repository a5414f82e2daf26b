#pragma once

#include "shared/widgets/date_range.h"
#include "shared/widgets/material_dialog.h"

#include <qcoro/qcorotask.h>

#include <optional>

class MaterialCalendar;
class QLabel;

// The period picker: the first click on the calendar sets the start, the second the end (a day
// before the start begins again from it). "OK" is enabled once a start is chosen; a range
// with no end is that single day. Finishes with a DateRange, or null when cancelled.
class DateRangePickerDialog : public MaterialDialog
{
    Q_OBJECT

public:
    DateRangePickerDialog(QWidget *context, const std::optional<DateRange> &initial,
                          const QDate &first = {}, const QDate &last = {});

    DateRange range() const;
    // What a click on `date` does; public so keyboard selection and tests share it.
    void chooseDate(const QDate &date);
    MaterialCalendar *calendar() const;

    static QCoro::Task<std::optional<DateRange>> pick(QWidget *context,
                                                      std::optional<DateRange> initial,
                                                      QDate first = {}, QDate last = {});

private:
    void refresh();

    MaterialCalendar *m_calendar = nullptr;
    QLabel *m_headline = nullptr;
    MaterialButton *m_ok = nullptr;
    QDate m_start;
    QDate m_end;
};
