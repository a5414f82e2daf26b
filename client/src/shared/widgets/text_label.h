#pragma once

#include <QColor>
#include <QFlags>
#include <QString>

class QLabel;
class QWidget;
enum class TextStyle;

// Labels in the type scale and a colour role, and the palette changes that colour a widget's
// text or background, so every page sets them the same way.
enum class LabelFlag {
    WordWrap = 0x1,
    Centred = 0x2,
};
Q_DECLARE_FLAGS(LabelFlags, LabelFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(LabelFlags)

QLabel *makeTextLabel(const QString &text, TextStyle style, const QColor &color,
                      LabelFlags flags = {}, QWidget *parent = nullptr);

// The widget's own text colour (WindowText), on top of what it inherits.
void setTextColor(QWidget *widget, const QColor &color);
// Paints the widget's background in one colour; without it a child widget is see-through.
void fillBackground(QWidget *widget, const QColor &color);
