#pragma once

#include <QString>

class AppBar;
class QWidget;

// The frame form pages share: the app bar, a progress indicator while the form loads, and the
// form in a scroll area that appears once it has loaded.
struct FormPageFrame
{
    AppBar *appBar = nullptr;
    QWidget *progress = nullptr;
    QWidget *formArea = nullptr;

    // Lays `page` out with an app bar titled `title` over `form`, the progress showing.
    static FormPageFrame build(QWidget *page, const QString &title, QWidget *form);

    // The load ended: the progress gives way to the form.
    void showForm() const;
};
