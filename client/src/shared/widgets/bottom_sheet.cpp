/*
 * A ModalOverlay whose panel is a sheet anchored to the bottom of the area. panelGeometry sizes it
 * from the height factor or the content's layout. paintPanel draws its rounded surface, and the
 * handle in the strip the layout's top margin leaves free.
 */
#include "shared/widgets/bottom_sheet.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int sheetMaximumWidth = 640;
constexpr int handleArea = 36;

} // namespace

BottomSheet::BottomSheet(QWidget *context, QWidget *content)
    : ModalOverlay(context)
{
    auto *layout = new QVBoxLayout(panel());
    // The top margin leaves the strip where paintPanel draws the handle.
    layout->setContentsMargins(0, handleArea, 0, 0);
    layout->setSpacing(0);
    setContent(content);
}

void BottomSheet::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    // The previous content is deleted, including when null is passed.
    delete m_content;
    m_content = content;
    if (content)
        panel()->layout()->addWidget(content);
    updatePanelGeometry();
}

QWidget *BottomSheet::content() const
{
    return m_content;
}

void BottomSheet::setHeightFactor(qreal factor)
{
    m_heightFactor = factor;
    updatePanelGeometry();
}

AsyncResult BottomSheet::showModal(QWidget *context, QWidget *content, qreal heightFactor)
{
    auto *sheet = new BottomSheet(context, content);
    sheet->setHeightFactor(heightFactor);
    return sheet->open();
}

QRect BottomSheet::panelGeometry(const QRect &area) const
{
    const int width = qMin(area.width(), sheetMaximumWidth);
    int height = 0;
    if (m_heightFactor > 0.0) {
        height = qRound(area.height() * m_heightFactor);
    } else {
        QLayout *layout = panel()->layout();
        height = layout->hasHeightForWidth() ? layout->heightForWidth(width)
                                             : layout->sizeHint().height();
    }
    // At least 48 px of the area stays uncovered above the sheet. An 800 x 600 area at (0, 0) with
    // factor 0.75 gives a 640 x 450 panel at x 80, y 150.
    height = qMin(height, area.height() - 48);
    return QRect(area.x() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
}

void BottomSheet::paintPanel(QPainter &painter, const QRectF &panelRect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(AppColors::surfaceContainerLow));
    painter.drawPath(MaterialPaint::topRoundedRect(panelRect, AppShapes::sheetRadius));
    // A 32 x 4 handle centred 16 px below the top edge.
    const QRectF handle(panelRect.center().x() - 16, panelRect.top() + 16, 32, 4);
    MaterialPaint::fillRoundedRect(painter, handle, 2,
                                   MaterialPaint::withAlpha(AppColors::onSurfaceVariant, 0.4));
    painter.restore();
}
