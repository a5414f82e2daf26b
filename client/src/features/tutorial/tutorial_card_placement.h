#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

// Where the tour's card goes: below the hole when it fits, else above it, else centred;
// horizontally centred on the hole and kept 16 from the window's sides. Without a hole it is
// centred. `cardHeight` is the card's wanted height, capped by the window; `padding` is the
// window's own inset (none on the desktop).
QRect placeTutorialCard(const std::optional<QRect> &hole, const QSize &window, int cardHeight,
                        const QMargins &padding = {});
