/*
 * Drives start-up: it opens the backend client synchronously through QCoro::waitFor, runs the
 * update check, then shows the main window and enters the event loop. A backend failure is logged
 * once in initializeBackend, rethrown, and turned into a false result before it reaches run. The
 * gallery path needs no backend and applies the theme, locale and assets itself.
 */
#include "app/app_startup.h"

#include "app/app_assets.h"
#include "app/app_locale.h"
#include "app/theme/app_theme.h"
#include "app/updates/update_service.h"
#include "app/vendimo_app.h"
#include "app/widgets/kit_gallery.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/errors/client_error.h"

#include <QApplication>

#include <exception>

namespace {

QString describe(const std::exception_ptr &error)
{
    // Rethrowing is the only way to look inside an exception_ptr; the first matching handler
    // supplies the text, so the order of the catch clauses decides which message is logged.
    try {
        std::rethrow_exception(error);
    } catch (const ClientError &clientError) {
        return clientError.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

// QCoro::waitFor never returns when the awaited task throws, so the failure is turned into a
// value here; initializeBackend has already logged it.
QCoro::Task<bool> openBackend()
{
    try {
        co_await AppStartup::initializeBackend();
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace

QCoro::Task<void> AppStartup::initializeBackend(SupabaseClientOptions options)
{
    std::exception_ptr failure;
    try {
        co_await SupabaseBootstrap::initialize(std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qWarning("Falha ao inicializar o Supabase: %s", qUtf8Printable(describe(failure)));
        std::rethrow_exception(failure);
    }
}

int AppStartup::run(QApplication &app)
{
    // Returns exit status 1 with no window shown when the backend cannot be opened.
    if (!QCoro::waitFor(openBackend()))
        return 1;
    // Once, before the first frame; the window's UpdateGate reads the stored result.
    QCoro::waitFor(UpdateService::instance().check());
    VendimoApp window;
    window.show();
    return app.exec();
}

int AppStartup::runGallery(QApplication &app)
{
    AppTheme::applyLight(app);
    AppLocale::install(app);
    AppAssets::ensureLoaded();
    KitGallery gallery;
    gallery.show();
    return app.exec();
}
