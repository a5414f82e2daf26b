#pragma once

#include <QMultiHash>
#include <QObject>

class QWidget;
class RouteAware;

// Tells subscribed pages when they are covered or shown again. Registered with a Navigator
// (Navigator::addObserver); the application's one observer is reachable through
// AppNavigation::routeObserver(). Subscriptions end when the page is destroyed; a RouteAware
// that is not the page itself must unsubscribe before it dies.
class RouteObserver : public QObject
{
    Q_OBJECT

public:
    explicit RouteObserver(QObject *parent = nullptr);

    void subscribe(RouteAware *aware, QWidget *page);
    void unsubscribe(RouteAware *aware);

    // Called by the navigator.
    void notifyPushed(QWidget *page, QWidget *covered);
    void notifyPopped(QWidget *page, QWidget *revealed);

private:
    QList<RouteAware *> subscribersOf(const QWidget *page) const;

    QMultiHash<const QWidget *, RouteAware *> m_subscribers;
};
