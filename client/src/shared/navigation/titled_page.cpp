/*
 * Stacks an app bar over the given content, which it reparents so the page owns it, and passes the
 * close question on to content that is itself a Page.
 */
#include "shared/navigation/titled_page.h"

#include "shared/widgets/app_bar.h"

#include <QPointer>
#include <QVBoxLayout>

TitledPage::TitledPage(const QString &title, QWidget *content, QWidget *parent)
    : Page(parent)
    , m_appBar(new AppBar(title, this))
    , m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    content->setParent(this);
    // Stretch factor 1 gives the content all the height left below the bar.
    layout->addWidget(content, 1);
}

QCoro::Task<bool> TitledPage::canClose()
{
    QPointer<Page> inner = qobject_cast<Page *>(m_content);
    if (!inner)
        co_return true;
    co_return co_await inner->canClose();
}
