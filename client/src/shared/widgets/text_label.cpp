/*
 * Builds labels in the app's type scale with a colour and optional flags, and colours a widget's
 * text or background through its own palette; makeTextLabel sets font, alignment and wrapping,
 * then colour through setTextColor.
 */
#include "shared/widgets/text_label.h"

#include "app/theme/app_typography.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

QLabel *makeTextLabel(const QString &text, TextStyle style, const QColor &color, LabelFlags flags,
                      QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppTypography::font(style));
    if (flags.testFlag(LabelFlag::Centred))
        label->setAlignment(Qt::AlignCenter);
    if (flags.testFlag(LabelFlag::WordWrap))
        label->setWordWrap(true);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Copies the current palette so only WindowText changes and every other role stays as it was.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void fillBackground(QWidget *widget, const QColor &color)
{
    // Without auto-fill the Window colour set below is never painted.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}
