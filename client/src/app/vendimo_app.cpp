#include "app/vendimo_app.h"

#include "app/app_assets.h"
#include "app/app_locale.h"
#include "app/theme/app_theme.h"
#include "app/updates/update_gate.h"
#include "app/updates/web_update_gate.h"
#include "app/widgets/brand_background.h"
#include "features/auth/auth_gate.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/navigation/app_navigation.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/route_observer.h"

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

    m_authGate = new AuthGate;
    m_navigator->setFirstPage(new UpdateGate(new WebUpdateGate(m_authGate)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_background);
}

VendimoApp::~VendimoApp() = default;

VendimoApp *VendimoApp::instance()
{
    return instanceSlot();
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
