#include "app/vendimo_app.h"

#include "app/app_assets.h"
#include "app/app_locale.h"
#include "app/theme/app_theme.h"
#include "app/updates/update_gate.h"
#include "app/updates/update_service.h"
#include "app/updates/web_update_gate.h"
#include "app/widgets/brand_background.h"
#include "app/widgets/splash_page.h"
#include "features/auth/auth_gate.h"
#include "features/shell/main_shell.h"
#include "features/tutorial/tutorial_controller.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/navigation/app_navigation.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/route_observer.h"
#include "shared/providers/session_provider.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr QSize defaultSize(1280, 800);
constexpr QSize smallestSize(360, 560);

QPointer<VendimoApp> &instanceSlot()
{
    static QPointer<VendimoApp> slot;
    return slot;
}

} // namespace

VendimoApp::VendimoApp(QWidget *parent)
    : QWidget(parent)
{
    // Theme and language first: every widget below is created with them.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        AppTheme::applyLight(*application);
        AppLocale::install(*application);
    }
    AppAssets::ensureLoaded();
    instanceSlot() = this;

    setWindowTitle(QStringLiteral("Vendimo"));
    setWindowIcon(QIcon(AppAssets::path(AppAssets::appIcon)));
    resize(defaultSize);
    setMinimumSize(smallestSize);

    m_background = new BrandBackground(this);
    m_navigator = new Navigator;
    m_background->setChild(m_navigator);
    m_routeObserver = new RouteObserver(this);
    AppNavigation::install(m_navigator, m_routeObserver);

    m_authGate = new AuthGate(gatePages(&tutorialController()));
    // The version check has already run (start-up); its result holds for the whole run.
    const UpdateService &updates = UpdateService::instance();
    m_navigator->setFirstPage(new UpdateGate(new WebUpdateGate(m_authGate), updates.status(),
                                             updates.downloadLink().value_or(QString())));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_background);

    // The access gate follows the backend's authentication only once start-up has opened it;
    // before that (the window alone, in tests), or behind a blocked installation, it stays on
    // its waiting page.
    if (SupabaseBootstrap::isInitialized() && updates.status() != UpdateStatus::ForcedRequired)
        m_authGate->start(authRepository(), sessionProvider());
}

VendimoApp::~VendimoApp() = default;

VendimoApp *VendimoApp::instance()
{
    return instanceSlot();
}

GatePages VendimoApp::gatePages(TutorialController *tour)
{
    GatePages pages;
    pages.waiting = [](const QString &message) {
        return new SplashPage(message);
    };
    pages.shell = [tour = QPointer<TutorialController>(tour)](const ShellAccess &access) {
        return new MainShell(access, tour);
    };
    return pages;
}

Navigator *VendimoApp::navigator() const
{
    return m_navigator;
}

RouteObserver *VendimoApp::routeObserver() const
{
    return m_routeObserver;
}

AuthGate *VendimoApp::authGate() const
{
    return m_authGate;
}

BrandBackground *VendimoApp::background() const
{
    return m_background;
}

AuthRepository &VendimoApp::authRepository()
{
    if (!m_authRepository)
        m_authRepository = std::make_unique<SupabaseAuthRepository>();
    return *m_authRepository;
}

SessionRepository &VendimoApp::sessionRepository()
{
    if (!m_sessionRepository)
        m_sessionRepository = std::make_unique<SupabaseSessionRepository>();
    return *m_sessionRepository;
}

SessionProvider &VendimoApp::sessionProvider()
{
    // A child of the window; a load still running when the window goes ends with it.
    if (!m_sessionProvider)
        m_sessionProvider = new SessionProvider(sessionRepository(), authRepository(), this);
    return *m_sessionProvider;
}

TutorialController &VendimoApp::tutorialController()
{
    // A child of the window, so its overlay and any call in flight end with it.
    if (!m_tutorialController)
        m_tutorialController = new TutorialController(nullptr, {}, this);
    return *m_tutorialController;
}
