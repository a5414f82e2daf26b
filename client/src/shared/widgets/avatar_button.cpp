#include "shared/widgets/avatar_button.h"

#include "app/theme/app_colors.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/user_avatar.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The picture sits this far inside the touch target, as an icon button's glyph does.
constexpr int targetPadding = 4;
constexpr int minimumTarget = 40;

} // namespace

AvatarButton::AvatarButton(const std::optional<QString> &photoPath, int radius,
                           const QString &fallbackIcon, const QString &fallbackAsset,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_avatar(new UserAvatar(photoPath, radius, fallbackIcon, fallbackAsset, this))
    , m_layer(new QWidget(this))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Pointer events belong to the button: its children only draw.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layer->installEventFilter(this);
    m_layer->raise();
    resize(sizeHint());
}

QSize AvatarButton::sizeHint() const
{
    const int side = qMax(minimumTarget, m_avatar->width() + 2 * targetPadding);
    return {side, side};
}

bool AvatarButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_layer && event->type() == QEvent::Paint) {
        paintStateLayer(m_layer);
        return true;
    }
    return QAbstractButton::eventFilter(watched, event);
}

void AvatarButton::keyPressEvent(QKeyEvent *event)
{
    // Space is the button's own key; Enter activates it too, as on the kit's other targets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AvatarButton::paintEvent(QPaintEvent *)
{
    // Nothing below the picture: the layer above it draws the states.
}

void AvatarButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_avatar->move((width() - m_avatar->width()) / 2, (height() - m_avatar->height()) / 2);
    m_layer->setGeometry(rect());
}

void AvatarButton::paintStateLayer(QWidget *target)
{
    if (!isEnabled())
        return;
    QPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const MaterialPaint::Interaction state
        = MaterialPaint::interaction(this, isDown(), MaterialPaint::hasVisibleFocus(this));
    MaterialPaint::drawTargetState(painter, circle, QColor(AppColors::onSurfaceVariant), state);
}
