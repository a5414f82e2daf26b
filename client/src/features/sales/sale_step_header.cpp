/*
 * Paints the sale form's step header. The names from stepNames() set the number of steps,
 * setCurrent() stores the reached step and repaints, and paintEvent() draws the circles,
 * connectors and names from that number alone.
 */
#include "features/sales/sale_step_header.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"

#include <QPainter>

namespace {

constexpr int circleSide = 28;
constexpr int connectorWidth = 36;
constexpr int connectorGap = 6;
constexpr int nameGap = 4;
// Wide enough for the longest name ("Pagamento") under its circle.
constexpr int slotWidth = 84;

} // namespace

SaleStepHeader::SaleStepHeader(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

const QStringList &SaleStepHeader::stepNames()
{
    static const QStringList names{QStringLiteral("Cliente"), QStringLiteral("Itens"),
                                   QStringLiteral("Pagamento"), QStringLiteral("Resumo")};
    return names;
}

void SaleStepHeader::setCurrent(int step)
{
    // An unchanged step skips the repaint.
    if (step == m_current)
        return;
    m_current = step;
    update();
}

QSize SaleStepHeader::sizeHint() const
{
    const int names = QFontMetrics(AppTypography::font(TextStyle::LabelMedium)).height();
    const int steps = static_cast<int>(stepNames().size());
    // Four slots of 84 give a width of 336. The height is the circle plus the name line, with 8
    // pixels above and below.
    return {steps * slotWidth, 8 + circleSide + nameGap + names + 8};
}

QSize SaleStepHeader::minimumSizeHint() const
{
    // Using the full hint as the minimum keeps layouts from squeezing the names into each other.
    return sizeHint();
}

void SaleStepHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QStringList &names = stepNames();
    const int steps = static_cast<int>(names.size());
    // Circle centres spread evenly, each one in the middle of its slot.
    const qreal span = width() - slotWidth;
    // Centres are spread over the width less one slot, but never farther apart than a slot plus a
    // connector. At width 336 the pitch is 252 ÷ 3 = 84 and the first centre is at 42. At width
    // 600 the pitch is capped at 120 and the row, centred, starts at 120.
    const qreal pitch
        = steps > 1 ? std::min<qreal>(span / (steps - 1), slotWidth + connectorWidth) : 0;
    const qreal start = (width() - pitch * (steps - 1)) / 2;
    const qreal top = 8;
    const QColor active(AppColors::primary);
    QColor dimmed(AppColors::onSurface);
    dimmed.setAlphaF(0.38);

    for (int step = 0; step < steps; ++step) {
        const qreal centre = start + step * pitch;
        const bool reached = step <= m_current;
        const QColor colour = reached ? active : dimmed;
        if (step > 0) {
            // The connector runs between the facing edges of this circle and the previous one, 6
            // pixels clear of each, in the colour of the step it leads to. At a pitch of 84 it
            // spans from 62 to 106.
            const qreal from = start + (step - 1) * pitch + circleSide / 2.0 + connectorGap;
            const qreal to = centre - circleSide / 2.0 - connectorGap;
            painter.setPen(QPen(colour, 2));
            painter.drawLine(QPointF(from, top + circleSide / 2.0),
                             QPointF(to, top + circleSide / 2.0));
        }
        const QRectF circle(centre - circleSide / 2.0, top, circleSide, circleSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(circle);
        QFont number = AppTypography::font(TextStyle::LabelLarge);
        painter.setFont(number);
        painter.setPen(QColor(AppColors::onPrimary));
        painter.drawText(circle, Qt::AlignCenter, QString::number(step + 1));

        QFont nameFont = AppTypography::font(TextStyle::LabelMedium);
        nameFont.setBold(step == m_current);
        painter.setFont(nameFont);
        painter.setPen(reached ? QColor(AppColors::onSurface) : dimmed);
        // The name box is a full slot wide around the centre, so a name up to slotWidth wide stays
        // under its circle.
        const QRectF nameRect(centre - slotWidth / 2.0, top + circleSide + nameGap, slotWidth,
                              QFontMetrics(nameFont).height());
        painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop, names.at(step));
    }
}
