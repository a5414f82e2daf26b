#pragma once

#include "shared/navigation/page.h"

class AppBar;
class QLabel;
class QVBoxLayout;

// The frame of every access page (sign-in, sign-up, onboarding, recovery, password change): the
// surface colour, an optional app bar, and one column at most `columnWidth` wide, centred in a
// scroll area, that may open with an icon, a heading and a short text. Pages add their fields
// and buttons to column().
class AccessFormPage : public Page
{
    Q_OBJECT

public:
    // An empty title shows no app bar.
    AccessFormPage(const QString &appBarTitle, int columnWidth, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_appBar; }
    QString heading() const;
    QString intro() const;

protected:
    QVBoxLayout *column() const { return m_column; }
    // Adds the icon, heading and text above whatever the column holds; later calls change the
    // heading and text only (a page moving to its next step).
    void setHeader(const QString &iconName, const QString &heading, const QString &intro);

private:
    AppBar *m_appBar = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_intro = nullptr;
};
