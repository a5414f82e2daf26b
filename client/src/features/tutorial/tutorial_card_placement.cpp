/*
 * Computes the tour card's rectangle from the highlighted hole, the window size, the wanted card
 * height and the window's inset.
 */
#include "features/tutorial/tutorial_card_placement.h"

#include <algorithm>

namespace {

constexpr int maxCardWidth = 340;
constexpr int sideMargin = 16;
constexpr int gap = 12;
constexpr int minCardHeight = 120;

} // namespace

QRect placeTutorialCard(const std::optional<QRect> &hole, const QSize &window, int cardHeight,
                        const QMargins &padding)
{
    // E.g. a 300-wide window gives min(340, 268) = 268; windows narrower than 32 give 0 instead of
    // a negative width.
    const int width = std::max(0, std::min(maxCardWidth, window.width() - 2 * sideMargin));
    // Never below 120, so in very short windows the card can be taller than the space it has.
    const int maxHeight = std::max(minCardHeight, window.height() - 2 * sideMargin);
    const int height = std::min(cardHeight, maxHeight);
    const int top = padding.top() + gap;
    const int bottom = window.height() - padding.bottom() - gap;
    // E.g. height 800, no padding, card 200: top 12, bottom 788, centredY 12 + (776 − 200) / 2 =
    // 300.
    const int centredY = top + (bottom - top - height) / 2;

    if (!hole) {
        const int x = std::max(sideMargin, (window.width() - width) / 2);
        return {x, centredY, width, height};
    }

    int y = centredY;
    const int below = hole->y() + hole->height() + gap;
    const int above = hole->y() - gap - height;
    // Below the hole is tried first, then above; if neither fits, the card keeps the centred y and
    // may overlap the hole.
    if (below + height <= bottom)
        y = below;
    else if (above >= top)
        y = above;

    const int centreX = hole->x() + hole->width() / 2;
    const int rightLimit = window.width() - sideMargin - width;
    // When the window is too narrow for rightLimit to reach sideMargin, max applies last and the
    // left margin wins.
    const int x = std::max(sideMargin, std::min(centreX - width / 2, rightLimit));
    return {x, y, width, height};
}
