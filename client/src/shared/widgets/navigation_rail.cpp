/*
 * Stacks a header slot, hidden until a header is set, and then the destinations in a column with
 * 12 px spacing, a trailing stretch keeping them at the top, and paints the column in the surface
 * colour.
 */
#include "shared/widgets/navigation_rail.h"

#include "app/theme/app_colors.h"

#include <QPainter>
#include <QVBoxLayout>

NavigationRail::NavigationRail(QWidget *parent)
    : NavigationView(NavigationItem::Placement::Rail, parent)
    , m_headerSlot(new QWidget(this))
{
    auto *slotLayout = new QVBoxLayout(m_headerSlot);
    slotLayout->setContentsMargins(4, 0, 4, 8);
    m_headerSlot->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(12);
    layout->addWidget(m_headerSlot, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Offset 1 puts items after the header slot and before the stretch.
    setItemLayout(layout, 1);
    setMinimumWidth(80);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void NavigationRail::setHeader(QWidget *header)
{
    // The old header is destroyed here, so callers must not keep pointers to it.
    delete m_header;
    m_header = header;
    if (header)
        m_headerSlot->layout()->addWidget(header);
    m_headerSlot->setVisible(header != nullptr);
}

void NavigationRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(AppColors::surface));
}
