#include "shared/navigation/page.h"

#include "app/theme/app_colors.h"
#include "shared/navigation/navigator.h"
#include "shared/widgets/text_label.h"

Page::Page(QWidget *parent)
    : QWidget(parent)
{
    // A page covers what lies under it; only the pages drawn on the brand picture opt out.
    fillBackground(this, QColor(AppColors::surface));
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
