#pragma once

#include "shared/widgets/navigation_item.h"

#include <QWidget>

class QBoxLayout;
class QButtonGroup;

// What the navigation rail and the bottom navigation bar share: a list of destinations, one of
// them selected, and a signal when the user (or the code) selects another.
class NavigationView : public QWidget
{
    Q_OBJECT

public:
    int addDestination(const QString &iconName, const QString &label);
    // Removes every destination; the selection becomes -1 without a signal.
    void clearDestinations();
    int count() const;
    NavigationItem *item(int index) const;

    int currentIndex() const;
    // Emits currentChanged only when the selection really changes.
    void setCurrentIndex(int index);

    void setBadgeText(int index, const QString &text);

signals:
    void currentChanged(int index);

protected:
    NavigationView(NavigationItem::Placement placement, QWidget *parent);

    // Where subclasses lay the items out; items are appended to it.
    void setItemLayout(QBoxLayout *layout, int insertOffset);

private:
    void onItemClicked(int index);

    NavigationItem::Placement m_placement;
    QButtonGroup *m_group = nullptr;
    QBoxLayout *m_itemLayout = nullptr;
    int m_insertOffset = 0;
    QList<NavigationItem *> m_items;
    int m_current = -1;
};
