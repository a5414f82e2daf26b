/*
 * Paints a circular icon button. The largest centred circle in the widget gets the hover, press
 * and focus state layer while enabled. The glyph is drawn m_iconSize square at the circle's
 * centre, using the checked name when the button is checked and that name is set.
 */
#include "shared/widgets/icon_button.h"

#include "app/theme/app_colors.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>

IconButton::IconButton(const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_iconColor(AppColors::onSurfaceVariant)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // TabFocus: the button takes focus by keyboard only, not on click.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString IconButton::iconName() const
{
    return m_iconName;
}

void IconButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void IconButton::setCheckedIconName(const QString &name)
{
    m_checkedIconName = name;
    update();
}

QColor IconButton::iconColor() const
{
    return m_iconColor;
}

void IconButton::setIconColor(const QColor &color)
{
    m_iconColor = color;
    update();
}

void IconButton::setIconSize(int size)
{
    m_iconSize = size;
    // sizeHint depends on the icon size, so the layout must be told to ask again.
    updateGeometry();
    update();
}

QSize IconButton::sizeHint() const
{
    // The target is 16 px larger than the icon, at least 40 px: 24 gives 40, 32 gives 48.
    const int side = qMax(40, m_iconSize + 16);
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled buttons use the disabled content colour and skip the state layer.
    const QColor content = isEnabled() ? m_iconColor : MaterialPaint::disabledContent();
    const qreal side = qMin(width(), height());
    // A 60×40 widget gives a 40 px circle at (10, 0).
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const MaterialPaint::Interaction state =
        MaterialPaint::interaction(this, isDown(), MaterialPaint::hasVisibleFocus(this));
    if (isEnabled())
        MaterialPaint::drawTargetState(painter, circle, content, state);
    const QString glyph = isChecked() && !m_checkedIconName.isEmpty() ? m_checkedIconName
                                                                       : m_iconName;
    const QRectF iconRect(circle.center().x() - m_iconSize / 2.0,
                          circle.center().y() - m_iconSize / 2.0, m_iconSize, m_iconSize);
    MaterialIcon::paint(painter, iconRect, glyph, content);
}
