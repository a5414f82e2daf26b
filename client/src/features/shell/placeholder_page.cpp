/*
 * Builds an empty page that holds only its title: when asked, an app bar at the top, with a
 * stretch below that pins it there and leaves the body blank.
 */
#include "features/shell/placeholder_page.h"

#include "shared/widgets/app_bar.h"

#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, bool withAppBar, QWidget *parent)
    : Page(parent)
    , m_title(title)
{
    // Drawn on the brand picture of the window.
    setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without the bar, appBar() stays null and the page draws nothing of its own.
    if (withAppBar) {
        m_appBar = new AppBar(title, this);
        layout->addWidget(m_appBar);
    }
    layout->addStretch(1);
}
