#pragma once

// What a page implements to hear about its place in the navigator's stack, once subscribed to
// a RouteObserver (see there). A page that reloads when the user comes back to it overrides
// didPopNext.
class RouteAware
{
public:
    virtual ~RouteAware() = default;

    // The page was shown by a push (also called at once on subscription).
    virtual void didPush() {}
    // A page was pushed on top of this one, which is now hidden.
    virtual void didPushNext() {}
    // This page was popped.
    virtual void didPop() {}
    // The page above was popped and this one is shown again.
    virtual void didPopNext() {}
};
