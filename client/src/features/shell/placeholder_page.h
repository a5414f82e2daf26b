#pragma once

#include "shared/navigation/page.h"

class AppBar;

// A titled page with an empty body, standing in for a destination or a page of the program that
// is not built yet, so navigation already leads somewhere real.
class PlaceholderPage : public Page
{
    Q_OBJECT

public:
    // withAppBar false leaves the title to the host (the narrow shell's own bar).
    explicit PlaceholderPage(const QString &title, bool withAppBar = true,
                             QWidget *parent = nullptr);

    QString title() const { return m_title; }
    AppBar *appBar() const { return m_appBar; }

private:
    QString m_title;
    AppBar *m_appBar = nullptr;
};
