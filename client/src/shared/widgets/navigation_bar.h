#pragma once

#include "shared/widgets/navigation_view.h"

// The Material bottom navigation bar of narrow windows: destinations side by side in an 80 px
// high bar on the surface-container colour.
class NavigationBar : public NavigationView
{
    Q_OBJECT

public:
    explicit NavigationBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
