#pragma once

#include "shared/navigation/page.h"

class AppBar;

// A page under an app bar of its own, for content that has none: a page opened from a list
// of registers, or a destination shown in the wide shell. Closing asks the content when it is
// a page itself.
class TitledPage : public Page
{
    Q_OBJECT

public:
    TitledPage(const QString &title, QWidget *content, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_appBar; }
    QWidget *content() const { return m_content; }

    QCoro::Task<bool> canClose() override;

private:
    AppBar *m_appBar;
    QWidget *m_content;
};
