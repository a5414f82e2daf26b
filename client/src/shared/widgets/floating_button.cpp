/*
 * Places a button at its parent's bottom-right corner, inset by margin and at least minimumHeight
 * tall, then raises it; a null or parentless button is left alone.
 */
#include "shared/widgets/floating_button.h"

#include <QWidget>

namespace {

constexpr int margin = 16;
constexpr int minimumHeight = 56;

} // namespace

void placeFloatingButton(QWidget *button)
{
    const QWidget *host = button ? button->parentWidget() : nullptr;
    if (!host)
        return;
    const QSize size = button->sizeHint().expandedTo(QSize(0, minimumHeight));
    // With a 400×300 host and a 120×40 hint, the size becomes 120×56 and the geometry is (264,
    // 228, 120, 56).
    button->setGeometry(host->width() - size.width() - margin,
                        host->height() - size.height() - margin, size.width(), size.height());
    button->raise();
}
