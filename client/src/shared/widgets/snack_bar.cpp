/*
 * Builds one snack bar: a word-wrapped message label and, only when action text is given, a
 * text-style button, laid out in a row. The layout margins reserve the painted shadow on every
 * side, and paintEvent draws the shadow and the inverse-surface rounded rectangle in that same
 * inset rectangle, so the children sit on the surface. The static showMessage hands creation,
 * queueing and placement to the window's SnackBarHost.
 */
#include "shared/widgets/snack_bar.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SnackBar::SnackBar(const QString &message, const QString &actionText, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(message, this))
{
    auto *layout = new QHBoxLayout(this);
    const int shadow = MaterialPaint::elevationMargin(MaterialPaint::Elevation::Level3);
    // The shadow margin is added on all sides so content stays on the surface; the right padding
    // is 8 next to an action button and 16 without one.
    layout->setContentsMargins(16 + shadow, 6 + shadow, (actionText.isEmpty() ? 16 : 8) + shadow,
                               6 + shadow);
    layout->setSpacing(8);

    m_label->setFont(AppTypography::font(TextStyle::BodyMedium));
    m_label->setWordWrap(true);
    setTextColor(m_label, AppColors::inverseOnSurface);
    m_label->setMinimumHeight(36);
    layout->addWidget(m_label, 1);

    if (!actionText.isEmpty()) {
        // Only made for non-empty action text; otherwise m_action stays null and actionText()
        // returns an empty string.
        m_action = new MaterialButton(MaterialButton::Variant::Text, actionText, this);
        m_action->setAccentColor(AppColors::inversePrimary);
        layout->addWidget(m_action, 0, Qt::AlignVCenter);
        // Forwarded as actionTriggered; the host connects that signal to dismiss the bar.
        connect(m_action, &MaterialButton::clicked, this, &SnackBar::actionTriggered);
    }
}

QString SnackBar::message() const
{
    return m_label->text();
}

QString SnackBar::actionText() const
{
    return m_action ? m_action->text() : QString();
}

SnackBar *SnackBar::showMessage(QWidget *context, const QString &message, const QString &actionText)
{
    SnackBarHost *host = SnackBarHost::of(context);
    // With a null context there is no host, and the result is null, so callers must check it
    // before connecting to the bar.
    return host ? host->showMessage(message, actionText) : nullptr;
}

QSize SnackBar::sizeHint() const
{
    // At least 48 px tall, shadow margins included.
    return QWidget::sizeHint().expandedTo(QSize(0, 48));
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int shadow = MaterialPaint::elevationMargin(MaterialPaint::Elevation::Level3);
    const QRectF surface = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    MaterialPaint::drawShadow(painter, surface, AppShapes::snackBarRadius,
                              MaterialPaint::Elevation::Level3);
    MaterialPaint::fillRoundedRect(painter, surface, AppShapes::snackBarRadius,
                                   QColor(AppColors::inverseSurface));
}
