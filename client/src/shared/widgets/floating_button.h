#pragma once

class QWidget;

// Puts a page's floating action button (at least 56 px tall) 16 px from the bottom-right corner
// of its parent, above the parent's other children. Call it whenever the parent resizes.
void placeFloatingButton(QWidget *button);
