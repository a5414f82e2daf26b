/*
 * Implements the period picker on a MaterialCalendar in range mode. m_start and m_end hold the
 * choice. chooseDate, connected to both clicked and activated, advances it, and refresh then
 * updates the calendar's highlight, the headline and the OK button. OK finishes with a two-date
 * QVariantList, which pick turns back into a DateRange; any other result, such as Cancelar's null,
 * becomes nullopt.
 */
#include "shared/widgets/date_range_picker_dialog.h"

#include "app/theme/app_typography.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/picker_header.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const QString dateFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

DateRangePickerDialog::DateRangePickerDialog(QWidget *context,
                                             const std::optional<DateRange> &initial,
                                             const QDate &first, const QDate &last)
    : MaterialDialog(context)
    , m_calendar(new MaterialCalendar(panel()))
{
    if (first.isValid())
        m_calendar->setMinimumDate(first);
    if (last.isValid())
        m_calendar->setMaximumDate(last);
    m_calendar->setRangeMode(true);
    // An invalid initial range is ignored. A valid one opens on the month of its end.
    if (initial && initial->isValid()) {
        m_start = initial->start;
        m_end = initial->end;
        m_calendar->setCurrentPage(m_end.year(), m_end.month());
    }

    PickerHeader header = PickerHeader::create(QStringLiteral("Selecionar período"), panel(), false);
    m_headline = header.headline;
    // Two dates take the width of one in the single-date headline style.
    m_headline->setFont(AppTypography::font(TextStyle::HeadlineSmall));
    bodyLayout()->insertWidget(0, header.widget);
    setContent(m_calendar);

    addAction(QStringLiteral("Cancelar"), QVariant());
    m_ok = addButton(QStringLiteral("OK"));
    connect(m_ok, &MaterialButton::clicked, this, [this] {
        const DateRange chosen = range();
        // Once a start is set, range() supplies a matching end, so this check passes whenever OK
        // is enabled.
        if (chosen.isValid())
            done(QVariantList{chosen.start, chosen.end});
    });
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePickerDialog::chooseDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateRangePickerDialog::chooseDate);

    setPanelWidth(360);
    refresh();
}

DateRange DateRangePickerDialog::range() const
{
    // A start with no end counts as one day: start 10/03 alone gives 10/03–10/03.
    return {m_start, m_end.isValid() ? m_end : m_start};
}

void DateRangePickerDialog::chooseDate(const QDate &date)
{
    if (!date.isValid())
        return;
    // A click starts over when there is no start yet, when both ends are already set, or when it
    // falls before the start. Otherwise it sets the end. With start 10, clicking 5 makes 5 the
    // start; clicking 12 then sets the end; clicking 15 after that starts over at 15. Clicking the
    // start day again gives a one-day range.
    if (!m_start.isValid() || m_end.isValid() || date < m_start) {
        m_start = date;
        m_end = QDate();
    } else {
        m_end = date;
    }
    refresh();
}

MaterialCalendar *DateRangePickerDialog::calendar() const
{
    return m_calendar;
}

void DateRangePickerDialog::refresh()
{
    // refresh runs after every change, so the highlight, headline and OK button always match
    // m_start and m_end.
    m_calendar->setRange(m_start, m_end);
    const QString start = m_start.isValid() ? m_start.toString(dateFormat)
                                            : QStringLiteral("Início");
    const QString end = m_end.isValid() ? m_end.toString(dateFormat) : QStringLiteral("Fim");
    m_headline->setText(start + QStringLiteral(" – ") + end);
    m_ok->setEnabled(m_start.isValid());
}

QCoro::Task<std::optional<DateRange>> DateRangePickerDialog::pick(QWidget *context,
                                                                  std::optional<DateRange> initial,
                                                                  QDate first, QDate last)
{
    auto *dialog = new DateRangePickerDialog(context, initial, first, last);
    const QVariantList value = (co_await dialog->open()).toList();
    // Anything other than two dates, including the invalid result from Cancelar or Esc, becomes
    // nullopt.
    if (value.size() != 2)
        co_return std::nullopt;
    co_return DateRange{value.at(0).toDate(), value.at(1).toDate()};
}
