#pragma once

class Navigator;
class RouteObserver;

// The process-wide root navigator and route observer, for code that has no page to start from
// (the guided tour, notices). The application frame installs them once its window exists;
// before that both are null.
class AppNavigation
{
public:
    static Navigator *navigator();
    static RouteObserver *routeObserver();
    // Also registers the observer with the navigator.
    static void install(Navigator *navigator, RouteObserver *observer);
};
