/*
 * Keeps a multi-map from each page widget to the RouteAware objects that listen on it. The
 * navigator calls notifyPushed and notifyPopped, which look up the covered, popped or revealed
 * page and call the matching hook on each of its listeners. A page's entries go away when the page
 * is destroyed.
 */
#include "shared/navigation/route_observer.h"

#include "shared/navigation/route_aware.h"

#include <QWidget>

RouteObserver::RouteObserver(QObject *parent)
    : QObject(parent)
{
}

void RouteObserver::subscribe(RouteAware *aware, QWidget *page)
{
    if (!aware || !page)
        return;
    // The cleanup connection is made only for a page's first listener, so each page gets a single
    // lambda however many subscribe.
    if (!m_subscribers.contains(page)) {
        connect(page, &QObject::destroyed, this,
                [this, page] { m_subscribers.remove(page); });
    }
    // A repeated pair is not stored twice, but didPush is still called again.
    if (!m_subscribers.contains(page, aware))
        m_subscribers.insert(page, aware);
    aware->didPush();
}

void RouteObserver::unsubscribe(RouteAware *aware)
{
    for (auto it = m_subscribers.begin(); it != m_subscribers.end();) {
        if (it.value() == aware)
            it = m_subscribers.erase(it);
        else
            ++it;
    }
}

QList<RouteAware *> RouteObserver::subscribersOf(const QWidget *page) const
{
    return page ? m_subscribers.values(page) : QList<RouteAware *>();
}

void RouteObserver::notifyPushed(QWidget *page, QWidget *covered)
{
    Q_UNUSED(page);
    // The pushed page hears didPush when it subscribes, which it can only do once it exists.
    for (RouteAware *aware : subscribersOf(covered))
        aware->didPushNext();
}

void RouteObserver::notifyPopped(QWidget *page, QWidget *revealed)
{
    for (RouteAware *aware : subscribersOf(page))
        aware->didPop();
    for (RouteAware *aware : subscribersOf(revealed))
        aware->didPopNext();
}
