/*
 * Keeps the destination items in a list and in an exclusive QButtonGroup whose ids are their
 * indices, so a click arrives as idClicked(index) and goes through setCurrentIndex just like a
 * selection made in code. Subclasses supply the box layout and the position in it where items
 * start.
 */
#include "shared/widgets/navigation_view.h"

#include <QBoxLayout>
#include <QButtonGroup>

NavigationView::NavigationView(NavigationItem::Placement placement, QWidget *parent)
    : QWidget(parent)
    , m_placement(placement)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &NavigationView::onItemClicked);
}

void NavigationView::setItemLayout(QBoxLayout *layout, int insertOffset)
{
    m_itemLayout = layout;
    m_insertOffset = insertOffset;
}

int NavigationView::addDestination(const QString &iconName, const QString &label)
{
    auto *item = new NavigationItem(iconName, label, m_placement, this);
    // The index is the item's position in m_items, reused as its group id and its layout slot.
    const int index = count();
    m_group->addButton(item, index);
    m_items.append(item);
    // Before setItemLayout is called the item is only parented, not laid out; bar items get
    // stretch 1 to share the width, rail items keep their hint.
    if (m_itemLayout)
        m_itemLayout->insertWidget(m_insertOffset + index, item,
                                   m_placement == NavigationItem::Placement::Bar ? 1 : 0);
    return index;
}

void NavigationView::clearDestinations()
{
    for (NavigationItem *item : std::as_const(m_items)) {
        m_group->removeButton(item);
        item->hide();
        // Later: the rebuild may be answering this very item's click.
        item->deleteLater();
    }
    m_items.clear();
    // With the selection at -1, the next setCurrentIndex with any valid index emits, index 0
    // included.
    m_current = -1;
}

int NavigationView::count() const
{
    return static_cast<int>(m_items.size());
}

NavigationItem *NavigationView::item(int index) const
{
    // An index out of range gives null, so setBadgeText ignores it.
    return m_items.value(index);
}

int NavigationView::currentIndex() const
{
    return m_current;
}

void NavigationView::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    // The item is checked even when the index is already current, which keeps the visible state in
    // step without emitting.
    m_items.at(index)->setChecked(true);
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(index);
}

void NavigationView::setBadgeText(int index, const QString &text)
{
    if (NavigationItem *target = item(index))
        target->setBadgeText(text);
}

void NavigationView::onItemClicked(int index)
{
    setCurrentIndex(index);
}
