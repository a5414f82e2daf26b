/*
 * Lays destinations out in a horizontal row with 8 px side margins and spacing, fixed at 80 px
 * high while stretching across, and fills it with the surface-container colour.
 */
#include "shared/widgets/navigation_bar.h"

#include "app/theme/app_colors.h"

#include <QHBoxLayout>
#include <QPainter>

NavigationBar::NavigationBar(QWidget *parent)
    : NavigationView(NavigationItem::Placement::Bar, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    // Offset 0 puts items first in the row; NavigationView adds bar items with stretch 1 so they
    // share the width.
    setItemLayout(layout, 0);
    setFixedHeight(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(AppColors::surfaceContainer));
}
