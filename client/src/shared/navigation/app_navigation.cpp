/*
 * Keeps the process-wide navigator and route observer in function-local statics held by QPointer.
 * Once either object is destroyed, its getter returns null rather than a dangling pointer.
 */
#include "shared/navigation/app_navigation.h"

#include "shared/navigation/navigator.h"
#include "shared/navigation/route_observer.h"

#include <QPointer>

namespace {

QPointer<Navigator> &navigatorSlot()
{
    static QPointer<Navigator> slot;
    return slot;
}

QPointer<RouteObserver> &observerSlot()
{
    static QPointer<RouteObserver> slot;
    return slot;
}

} // namespace

Navigator *AppNavigation::navigator()
{
    return navigatorSlot();
}

RouteObserver *AppNavigation::routeObserver()
{
    return observerSlot();
}

void AppNavigation::install(Navigator *navigator, RouteObserver *observer)
{
    navigatorSlot() = navigator;
    observerSlot() = observer;
    // Registration happens only when both are non-null, though each slot is overwritten even with
    // null.
    if (navigator && observer)
        navigator->addObserver(observer);
}
