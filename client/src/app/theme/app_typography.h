#pragma once

#include <QFont>
#include <QString>

// The Material 3 type scale in Roboto. Sizes are logical pixels, so text keeps its proportions
// to the controls (which are sized in pixels) whatever the screen's DPI setting is.
enum class TextStyle {
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};

class AppTypography
{
public:
    // Set by name: without it Qt resolves the default family to DejaVu on Linux.
    static QString family();
    static QFont font(TextStyle style);
};
