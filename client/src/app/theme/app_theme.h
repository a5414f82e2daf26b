#pragma once

#include <QPalette>
#include <QString>

class QApplication;

// The program's one theme: Fusion with an explicit light palette built from the colour roles,
// Roboto, the icon font and the application stylesheet. The palette is set whatever the desktop
// prefers, so a dark system theme never darkens the program.
class AppTheme
{
public:
    static void applyLight(QApplication &app);
    static QPalette lightPalette();
    // The only stylesheet of the program: standard Qt widgets that the kit embeds (calendar,
    // time editor, scroll bars, menus). Pages never add their own.
    static QString styleSheet();
};
