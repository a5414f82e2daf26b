#include "shared/navigation/page.h"

#include "shared/navigation/navigator.h"

Page::Page(QWidget *parent)
    : QWidget(parent)
{
}

QCoro::Task<bool> Page::canClose()
{
    co_return true;
}

Navigator *Page::navigator() const
{
    return Navigator::of(this);
}

void Page::finish(const QVariant &result)
{
    if (Navigator *nav = navigator())
        nav->removePage(this, result);
}
