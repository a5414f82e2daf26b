/*
 * Paints a thin progress bar in one of two modes. setValue() clamps the fraction and switches
 * between determinate and indeterminate. updateTimer() is called from setValue(), showEvent() and
 * hideEvent(), and runs a 16 ms repaint timer only while the widget is visible and indeterminate.
 * paintEvent() places the moving segments from a free-running clock taken modulo the cycle, so
 * their position depends on elapsed time and not on how many ticks fired.
 */
#include "shared/widgets/linear_progress.h"

#include "app/theme/app_colors.h"
#include "shared/widgets/material_paint.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int barHeight = 4;
constexpr qreal gap = 4.0;
// Every time in segments[] is in milliseconds within this cycle; the clock wraps at this value.
constexpr qreal cycleMs = 1800.0;

// Where a segment's head and tail are during one cycle, as fractions of the width: Material's
// indeterminate bar sends a long segment and then a short, faster one.
struct Segment
{
    qreal headStart, headEnd, tailStart, tailEnd;
};
// The second segment's head starts at 1000 ms while the first tail is still travelling until 1083
// ms. Between those times both segments are on screen.
constexpr Segment segments[] = {
    {0.0, 750.0, 333.0, 1083.0},
    {1000.0, 1567.0, 1267.0, 1800.0},
};

// Returns the eased fraction, from 0 to 1, of the way between start and end. For example, elapsed
// 375 between 0 and 750 gives progress 0.5, and InOutCubic maps 0.5 to 0.5.
qreal travel(qreal elapsed, qreal start, qreal end)
{
    if (elapsed <= start)
        return 0.0;
    if (elapsed >= end)
        return 1.0;
    static const QEasingCurve ease(QEasingCurve::InOutCubic);
    return ease.valueForProgress((elapsed - start) / (end - start));
}

} // namespace

LinearProgress::LinearProgress(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    // 16 ms gives about sixty repaints a second.
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clock.start();
}

void LinearProgress::setValue(std::optional<qreal> value)
{
    // Out-of-range fractions are clamped: 1.3 becomes 1.0, and -0.2 becomes 0.0.
    m_value = value ? std::optional<qreal>(qBound(0.0, *value, 1.0)) : std::nullopt;
    updateTimer();
    update();
}

std::optional<qreal> LinearProgress::value() const
{
    return m_value;
}

bool LinearProgress::isAnimating() const
{
    return m_timer->isActive();
}

QSize LinearProgress::sizeHint() const
{
    return {240, barHeight};
}

QSize LinearProgress::minimumSizeHint() const
{
    return {24, barHeight};
}

void LinearProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void LinearProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void LinearProgress::updateTimer()
{
    // A determinate bar never changes between value updates, and a hidden bar needs no frames, so
    // the timer runs only when indeterminate and visible.
    const bool run = isVisible() && !m_value;
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run)
        m_timer->stop();
}

void LinearProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal top = (height() - barHeight) / 2.0;
    const qreal w = width();
    const qreal radius = barHeight / 2.0;
    const QColor indicator
        = isEnabled() ? QColor(AppColors::primary) : MaterialPaint::disabledContent();
    const QColor track
        = isEnabled() ? QColor(AppColors::secondaryContainer) : MaterialPaint::disabledContainer();
    const auto bar = [&](qreal from, qreal to, const QColor &color) {
        // Spans narrower than half a pixel are skipped rather than drawn as specks.
        if (to - from >= 0.5)
            MaterialPaint::fillRoundedRect(painter, QRectF(from, top, to - from, barHeight), radius,
                                           color);
    };

    if (m_value) {
        const qreal end = *m_value * w;
        bar(0.0, end, indicator);
        // At a value of exactly 0 there is no indicator, so the track starts at 0 with no gap.
        bar(*m_value > 0.0 ? end + gap : 0.0, w, track);
        // The stop dot marks where the bar ends.
        MaterialPaint::fillRoundedRect(painter, QRectF(w - barHeight, top, barHeight, barHeight),
                                       radius, indicator);
        return;
    }

    // The phase within the cycle; m_clock has run since construction.
    const qreal elapsed = std::fmod(static_cast<qreal>(m_clock.elapsed()), cycleMs);
    QList<QPair<qreal, qreal>> shown;
    for (const Segment &segment : segments) {
        const qreal head = travel(elapsed, segment.headStart, segment.headEnd) * w;
        const qreal tail = travel(elapsed, segment.tailStart, segment.tailEnd) * w;
        // Before a segment's tail starts, or after both its ends reach the right edge, the segment
        // has zero length and is left out.
        if (head - tail >= 0.5)
            shown.append({tail, head});
    }
    // The second segment starts while the first is still leaving: draw them left to right,
    // with the track only in the gaps around them.
    std::sort(shown.begin(), shown.end());
    qreal trackFrom = 0.0;
    for (const auto &[tail, head] : std::as_const(shown)) {
        // The track stops a gap before each segment. trackFrom carries the position just past the
        // previous segment's gap.
        bar(trackFrom, tail - gap, track);
        // qMax keeps an indicator from reaching back over the previous segment's gap when two
        // segments overlap.
        bar(qMax(tail, trackFrom), head, indicator);
        trackFrom = head + gap;
    }
    // The remaining track runs to the right edge; with no segment shown, it is the whole width.
    bar(trackFrom, w, track);
}
