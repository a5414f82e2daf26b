/*
 * Wraps Fusion in a proxy style that changes only the two password-field hints and hands every
 * other style hint to Fusion.
 */
#include "app/theme/app_style.h"

#include <QStyleFactory>

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_LineEdit_PasswordCharacter:
        // A bullet, not Fusion's large black circle.
        return 0x2022;
    case SH_LineEdit_PasswordMaskDelay:
        // A zero delay masks each typed character at once.
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
