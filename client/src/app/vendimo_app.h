#pragma once

#include "features/auth/gate_pages.h"

#include <QWidget>

#include <memory>

class AuthGate;
class AuthRepository;
class BrandBackground;
class Navigator;
class RouteObserver;
class SessionProvider;
class SessionRepository;
class TutorialController;

// The program's window and root object. It fixes the title, the light theme and Brazilian
// Portuguese, installs the root navigator and its route observer (AppNavigation), paints the
// brand picture behind every page, and shows the gate chain UpdateGate → WebUpdateGate →
// AuthGate as the first page. It also holds the objects every page shares for the whole run.
class VendimoApp : public QWidget
{
    Q_OBJECT

public:
    explicit VendimoApp(QWidget *parent = nullptr);
    ~VendimoApp() override;

    // The window while it exists, for code that has no page to start from.
    static VendimoApp *instance();
    // The program's waiting page and shell for the access gates; the shell hands its actions
    // to `tour` when there is one.
    static GatePages gatePages(TutorialController *tour);

    Navigator *navigator() const;
    RouteObserver *routeObserver() const;
    AuthGate *authGate() const;
    BrandBackground *background() const;

    // Shared objects, each made on first use and kept until the window goes. They reach the
    // backend only through SupabaseBootstrap, so using one before start-up raises its state
    // error.
    AuthRepository &authRepository();
    SessionRepository &sessionRepository();
    SessionProvider &sessionProvider();
    TutorialController &tutorialController();

private:
    BrandBackground *m_background = nullptr;
    Navigator *m_navigator = nullptr;
    RouteObserver *m_routeObserver = nullptr;
    AuthGate *m_authGate = nullptr;
    std::unique_ptr<AuthRepository> m_authRepository;
    std::unique_ptr<SessionRepository> m_sessionRepository;
    SessionProvider *m_sessionProvider = nullptr;
    TutorialController *m_tutorialController = nullptr;
};
