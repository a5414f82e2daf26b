/*
 * Draws a determinate or indeterminate circular progress arc. A 16 ms timer repaints only while
 * the widget is visible and has no value, and updateTimer re-checks this on show, hide and
 * setValue. Determinate mode draws a clockwise arc from twelve o'clock in proportion to the value.
 * Indeterminate mode computes the arc's head, tail and rotation from the elapsed clock alone, so
 * each frame depends on time rather than on how many timer ticks fired.
 */
#include "shared/widgets/circular_progress.h"

#include "app/theme/app_colors.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// One grow-and-shrink cycle of the arc, and its extent.
constexpr qreal cycleMs = 1333.0;
// The indeterminate arc spans between minSweep and maxSweep degrees; it never shrinks below 12°.
constexpr qreal maxSweep = 270.0;
constexpr qreal minSweep = 12.0;
// Base rotation: one full turn every 1568 ms, on top of the per-cycle advance.
constexpr qreal turnMs = 1568.0;

} // namespace

CircularProgress::CircularProgress(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_color(AppColors::primary)
{
    // 16 ms gives about 60 repaints a second.
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to whatever lies beneath the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clock.start();
}

int CircularProgress::diameter() const
{
    return m_diameter;
}

void CircularProgress::setDiameter(int diameter)
{
    m_diameter = diameter;
    updateGeometry();
    update();
}

qreal CircularProgress::strokeWidth() const
{
    return m_strokeWidth;
}

void CircularProgress::setStrokeWidth(qreal width)
{
    m_strokeWidth = width;
    update();
}

QColor CircularProgress::color() const
{
    return m_color;
}

void CircularProgress::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CircularProgress::setValue(std::optional<qreal> value)
{
    // The value is clamped to the 0–1 range: 1.5 draws a full circle and −0.2 an empty one.
    m_value = value ? std::optional<qreal>(qBound(0.0, *value, 1.0)) : std::nullopt;
    updateTimer();
    update();
}

bool CircularProgress::isAnimating() const
{
    return m_timer->isActive();
}

QSize CircularProgress::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void CircularProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void CircularProgress::updateTimer()
{
    // Animation runs only when the widget is visible and indeterminate; a determinate value or
    // hiding stops the timer.
    const bool run = isVisible() && !m_value;
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run)
        m_timer->stop();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The diameter is capped by the widget's size, then the stroke width is subtracted so the pen
    // fits. For 48 px with a 5 px stroke, side = 43, and the stroke's outer edge reaches 43 + 5 =
    // 48.
    const qreal side = qMin(qMin(width(), height()), m_diameter) - m_strokeWidth;
    const QRectF arcRect((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen pen(m_color, m_strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);

    // QPainter angles are in 1/16 degree, counter-clockwise from three o'clock; negative spans
    // run clockwise, as Material's indicator does, starting from twelve o'clock.
    if (m_value) {
        // A value of 0.25 gives a span of −0.25 × 360 × 16 = −1440, a quarter turn clockwise.
        painter.drawArc(arcRect, 90 * 16, -qRound(*m_value * 360.0 * 16));
        return;
    }
    const qreal elapsed = static_cast<qreal>(m_clock.elapsed());
    const qreal cycles = elapsed / cycleMs;
    const qreal completed = std::floor(cycles);
    const qreal phase = cycles - completed;
    const QEasingCurve ease(QEasingCurve::InOutCubic);
    const qreal travel = maxSweep - minSweep;
    // The head grows during the first half of a cycle and the tail catches up in the second, both
    // eased over travel = 258°. At phase 0.25, head = 129 and tail = 0; at phase 0.75, head = 258
    // and tail = 129.
    const qreal head = phase < 0.5 ? ease.valueForProgress(phase * 2.0) * travel : travel;
    const qreal tail = phase < 0.5 ? 0.0 : ease.valueForProgress((phase - 0.5) * 2.0) * travel;
    // Each cycle starts where the previous one's tail stopped, so the arc never jumps back.
    const qreal rotation = elapsed * 360.0 / turnMs + completed * travel;
    // The span is the head–tail gap plus minSweep: −12° at phase 0, and −(258 + 12) = −270° at
    // phase 0.5.
    const qreal start = 90.0 - rotation - tail;
    const qreal span = -(head - tail + minSweep);
    painter.drawArc(arcRect, qRound(start * 16), qRound(span * 16));
}
