/*
 * Paints the day cells of a QCalendarWidget itself, as numbers in 36 px circles. The constructor
 * sets the locale, the header and weekend text formats, and the navigation button icons.
 * setRangeMode, setRange and setToday only store state and call updateCells, so every cell
 * repaints through paintCell with it. In range mode paintCell fills both ends of the range and
 * lays a tinted band over the days between them; otherwise only the selected date of the shown
 * month is filled. Today, when not filled, is outlined. Days of other months are dimmed, and days
 * outside the minimum or maximum use the disabled colour.
 */
#include "shared/widgets/material_calendar.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace {

// paintCell centres a square of this size in each cell and rounds it by half the size, so the
// square becomes a circle.
constexpr int cellDiameter = 36;

} // namespace

MaterialCalendar::MaterialCalendar(QWidget *parent)
    : QCalendarWidget(parent)
    , m_today(QDate::currentDate())
{
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setFirstDayOfWeek(Qt::Sunday);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setFont(AppTypography::font(TextStyle::BodyLarge));

    QTextCharFormat header;
    header.setForeground(QColor(AppColors::onSurface));
    header.setFont(AppTypography::font(TextStyle::BodyLarge));
    header.setBackground(Qt::transparent);
    setHeaderTextFormat(header);
    // Weekends are not red in the Material calendar.
    QTextCharFormat weekday;
    weekday.setForeground(QColor(AppColors::onSurface));
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        setWeekdayTextFormat(day, weekday);

    // Qt names the navigation buttons; these are the names its stylesheet documentation uses.
    if (auto *previous = findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"))) {
        // Each findChild can return null, and the if leaves that button with Qt's own icon and no
        // tooltip.
        previous->setIcon(MaterialIcon::icon(QStringLiteral("chevron_left"),
                                             QColor(AppColors::onSurfaceVariant)));
        previous->setToolTip(QStringLiteral("Mês anterior"));
        previous->setIconSize(QSize(24, 24));
    }
    if (auto *next = findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"))) {
        next->setIcon(MaterialIcon::icon(QStringLiteral("chevron_right"),
                                         QColor(AppColors::onSurfaceVariant)));
        next->setToolTip(QStringLiteral("Próximo mês"));
        next->setIconSize(QSize(24, 24));
    }
    if (auto *view = findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))) {
        view->setMouseTracking(true);
        // With auto-fill off, the viewport paints no background of its own, so the area around the
        // circles shows what lies behind it.
        view->viewport()->setAutoFillBackground(false);
    }
    // Room for 44 px per column over 7 days and 44 px per row over 6 weeks, plus 80 px for the
    // navigation bar and day names: 308 × 344.
    setMinimumSize(7 * 44, 6 * 44 + 80);
}

void MaterialCalendar::setRangeMode(bool enabled)
{
    m_rangeMode = enabled;
    // updateCells repaints every cell, because paintCell reads the mode on each paint.
    updateCells();
}

void MaterialCalendar::setRange(const QDate &start, const QDate &end)
{
    // The order is not checked. With an end before the start, no date passes the band test, and
    // only the two end days are filled.
    m_rangeStart = start;
    m_rangeEnd = end;
    updateCells();
}

void MaterialCalendar::setToday(const QDate &today)
{
    m_today = today;
    updateCells();
}

void MaterialCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    using namespace AppColors;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(AppTypography::font(TextStyle::BodyLarge));

    // The month and the year must both match, so the days of adjacent months that fill the grid
    // count as outside it.
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    // An invalid minimum or maximum means no bound on that side.
    const bool inBounds = (!minimumDate().isValid() || date >= minimumDate())
                          && (!maximumDate().isValid() || date <= maximumDate());
    const QPointF center = QRectF(rect).center();
    // For a 44 × 44 cell centred at (22, 22), the circle spans (4, 4) to (40, 40).
    const QRectF circle(center.x() - cellDiameter / 2.0, center.y() - cellDiameter / 2.0,
                        cellDiameter, cellDiameter);

    bool filled = false;
    // The range is drawn only on days of the shown month. In range mode with no valid start,
    // nothing is filled at all, because the else branch runs only outside range mode.
    if (m_rangeMode && inMonth && m_rangeStart.isValid()) {
        // A missing end makes the range a single day, the start.
        const QDate end = m_rangeEnd.isValid() ? m_rangeEnd : m_rangeStart;
        // A one-day range gets no band, only its filled circle.
        if (date >= m_rangeStart && date <= end && m_rangeStart != end) {
            // The band runs edge to edge between the two ends, half a cell at each end.
            QRectF band(rect.left(), circle.top(), rect.width(), circle.height());
            // The band of the start cell runs from its centre to the right edge, and that of the
            // end cell from the left edge to its centre. In a cell 0..44 wide, the start band
            // covers 22..44 and meets the next cell's full-width band.
            if (date == m_rangeStart)
                band.setLeft(center.x());
            if (date == end)
                band.setRight(center.x());
            painter->fillRect(band, QColor(secondaryContainer));
        }
        // Both ends are filled, including when the range is a single day.
        filled = date == m_rangeStart || date == end;
    } else if (!m_rangeMode) {
        filled = date == selectedDate() && inMonth;
    }

    // Days of adjacent months take 38 % of the text colour.
    QColor text = inMonth ? QColor(onSurface) : MaterialPaint::withAlpha(onSurface, 0.38);
    if (!inBounds)
        text = MaterialPaint::disabledContent();
    // A filled circle takes precedence over the today outline, and its text is always onPrimary,
    // even out of bounds.
    if (filled) {
        MaterialPaint::fillRoundedRect(*painter, circle, cellDiameter / 2.0, QColor(primary));
        text = QColor(onPrimary);
    } else if (date == m_today && inMonth) {
        MaterialPaint::strokeRoundedRect(*painter, circle, cellDiameter / 2.0, QColor(primary));
        // Today outside the bounds keeps the outline but its number uses the disabled colour.
        text = inBounds ? QColor(primary) : MaterialPaint::disabledContent();
    }
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
