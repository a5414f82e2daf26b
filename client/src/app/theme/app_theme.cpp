/*
 * Builds and applies the light theme: a palette from the colour roles, a stylesheet whose colours
 * come from the same roles, the custom style, the icon font and the body font. applyLight installs
 * them on the application, and it gives the palette to tool tips as well. Colours reach the
 * stylesheet as text through the hex and rgba helpers.
 */
#include "app/theme/app_theme.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_style.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"

#include <QApplication>
#include <QColor>
#include <QToolTip>

namespace {

QString hex(QRgb rgb)
{
    // Gives "#rrggbb". QColor::name drops alpha, which these opaque roles do not carry.
    return QColor(rgb).name();
}

QString rgba(QRgb rgb, qreal alpha)
{
    // The alpha is written as a whole number from 0 to 255: 0.08 becomes qRound(20.4) = 20.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(rgb))
        .arg(qGreen(rgb))
        .arg(qBlue(rgb))
        .arg(qRound(alpha * 255));
}

} // namespace

QPalette AppTheme::lightPalette()
{
    using namespace AppColors;
    QPalette palette;
    // Every role of every group is set, so nothing falls back to the platform's (maybe dark)
    // palette when Qt resolves it.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, surface);
        palette.setColor(group, QPalette::WindowText, onSurface);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::AlternateBase, surfaceContainerLow);
        palette.setColor(group, QPalette::Text, onSurface);
        palette.setColor(group, QPalette::PlaceholderText, onSurfaceVariant);
        palette.setColor(group, QPalette::Button, surfaceContainerLow);
        palette.setColor(group, QPalette::ButtonText, onSurface);
        palette.setColor(group, QPalette::BrightText, onError);
        palette.setColor(group, QPalette::ToolTipBase, inverseSurface);
        palette.setColor(group, QPalette::ToolTipText, inverseOnSurface);
        palette.setColor(group, QPalette::Highlight, primary);
        palette.setColor(group, QPalette::HighlightedText, onPrimary);
        palette.setColor(group, QPalette::Link, primary);
        palette.setColor(group, QPalette::LinkVisited, tertiary);
        palette.setColor(group, QPalette::Light, surfaceContainerLowest);
        palette.setColor(group, QPalette::Midlight, surfaceContainerHigh);
        palette.setColor(group, QPalette::Mid, outlineVariant);
        palette.setColor(group, QPalette::Dark, outline);
        palette.setColor(group, QPalette::Shadow, shadow);
        palette.setColor(group, QPalette::NoRole, surface);
    }
    // These calls override the loop's values for the Disabled group only: text at 38% of onSurface
    // and the highlight at 12%. They must come after the loop, or the loop would overwrite them.
    const QColor disabledText = withAlpha(onSurface, 0.38);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(onSurface, 0.12));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return palette;
}

QString AppTheme::styleSheet()
{
    using namespace AppColors;
    // The first arg call fills the nine lowest markers, %1 to %9, and the second fills the
    // remaining %10 to %14. A marker used more than once, such as %4 or %5, gets the same colour
    // each time. Adding a colour means renumbering, so that each call still meets exactly its own
    // markers.
    return QStringLiteral(R"(
TextField QLineEdit {
    background: transparent; border: none; padding: 0; margin: 0;
    selection-background-color: %11; selection-color: %12;
}
QToolTip {
    color: %1; background-color: %2; border: none; border-radius: 4px; padding: 4px 8px;
}
QMenu {
    background-color: %3; color: %4; border: none; border-radius: 4px; padding: 8px 0;
}
QMenu::item { padding: 8px 24px 8px 12px; }
QMenu::item:selected { background-color: %5; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: %6; border-radius: 3px; margin: 2px; }
QScrollBar::handle:hover { background: %7; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

MaterialCalendar, MaterialCalendar QAbstractItemView, MaterialCalendar QWidget#qt_calendar_navigationbar {
    background-color: %14;
}
MaterialCalendar QToolButton {
    color: %4; background: transparent; border: none; border-radius: 20px;
    padding: 4px 8px; min-height: 32px;
}
MaterialCalendar QToolButton:hover { background-color: %5; }
MaterialCalendar QToolButton::menu-indicator { image: none; width: 0; }
MaterialCalendar QToolButton#qt_calendar_monthbutton,
MaterialCalendar QToolButton#qt_calendar_yearbutton { font-weight: 500; }
MaterialCalendar QSpinBox { background: %8; border: 1px solid %9; border-radius: 4px; }
MaterialCalendar QAbstractItemView { selection-background-color: transparent; outline: 0; }

QTimeEdit#timePickerInput {
    background-color: %10; color: %4; border: 2px solid transparent; border-radius: 8px;
    padding: 4px 16px; selection-background-color: %11; selection-color: %12;
}
QTimeEdit#timePickerInput:focus { border-color: %13; }
)")
        .arg(hex(inverseOnSurface), hex(inverseSurface), hex(surfaceContainer), hex(onSurface),
             rgba(onSurface, 0.08), hex(outlineVariant), hex(outline),
             hex(surfaceContainerHigh), hex(outline))
        .arg(hex(surfaceContainerHighest), hex(primaryContainer), hex(onPrimaryContainer),
             hex(primary), hex(surfaceContainerHigh));
}

void AppTheme::applyLight(QApplication &app)
{
    // The application takes ownership of the style. Setting a style can reset the application
    // palette, so the palette is set after it.
    app.setStyle(new AppStyle);
    const QPalette palette = lightPalette();
    app.setPalette(palette);
    // Tool tips keep their own palette, so they get it separately.
    QToolTip::setPalette(palette);
    MaterialIcon::ensureFontLoaded();
    // Widgets without their own font get BodyMedium: 14 px Roboto at normal weight with 0.25 px
    // letter spacing.
    app.setFont(AppTypography::font(TextStyle::BodyMedium));
    // Its selectors name kit classes and the standard widgets they embed, so it leaves other
    // widgets to the palette and style.
    app.setStyleSheet(styleSheet());
}
