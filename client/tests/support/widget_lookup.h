#pragma once

// Finding what a person would look for on screen: a button by its text, an icon button by its
// tooltip, the message of the snack bar on show.

#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/snack_bar_host.h"

#include <QWidget>

namespace testsupport {

// The kit's button with `text` under `root`, or null.
inline MaterialButton *buttonNamed(const QWidget *root, const QString &text)
{
    for (MaterialButton *button : root->findChildren<MaterialButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The icon button under `root` whose tooltip is `toolTip`, or null.
inline IconButton *iconButtonNamed(const QWidget *root, const QString &toolTip)
{
    for (IconButton *button : root->findChildren<IconButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

// The message of the snack bar `window` shows, or "" for none.
inline QString shownMessage(QWidget *window)
{
    const SnackBar *bar = SnackBarHost::of(window)->current();
    return bar ? bar->message() : QString();
}

} // namespace testsupport
