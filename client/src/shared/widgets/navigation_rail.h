#pragma once

#include "shared/widgets/navigation_view.h"

// The Material navigation rail of wide windows: destinations stacked at the top of an 80 px
// column, labels always shown, with an optional header above them (the shell's bell and
// avatar).
class NavigationRail : public NavigationView
{
    Q_OBJECT

public:
    explicit NavigationRail(QWidget *parent = nullptr);

    // Replaces (and deletes) the previous header; null removes it.
    void setHeader(QWidget *header);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_headerSlot = nullptr;
    QWidget *m_header = nullptr;
};
