/*
 * Keeps one process-wide backend client in two guarded slots. `opening` holds a client whose
 * session restore is still running, and `slot` holds it once the restore has finished.
 * `initialize` validates the settings and creates a client only when none is opening, so callers
 * that overlap await the same instance; it then promotes that client to `slot`. `client()` and
 * `isInitialized()` read only `slot`, and `reset` deletes whatever both slots hold so the next
 * `initialize` starts over.
 */
#include "shared/data/supabase_bootstrap.h"

#include "app/config/app_environment_config.h"
#include "shared/errors/state_error.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The client is a child of the application object, so it goes before the application does;
// the guarded pointer then reads as empty.
QPointer<SupabaseClient> &slot()
{
    static QPointer<SupabaseClient> client;
    return client;
}

QPointer<SupabaseClient> &opening()
{
    static QPointer<SupabaseClient> client;
    return client;
}

} // namespace

QCoro::Task<void> SupabaseBootstrap::initialize(SupabaseClientOptions options)
{
    if (slot())
        co_return;
    const QStringList problems = AppEnvironmentConfig::validate();
    if (!problems.isEmpty())
        throw StateError(QStringLiteral("Configuração de ambiente inválida:\n- ")
                         + problems.join(QStringLiteral("\n- ")));

    if (!opening()) {
        options.pkce = true;
        options.persistSession = true;
        opening() = new SupabaseClient(AppEnvironmentConfig::supabaseUrl(),
                                       AppEnvironmentConfig::supabaseAnonKey(), options,
                                       QCoreApplication::instance());
    }
    QPointer<SupabaseClient> client = opening();
    co_await client->initialize();
    // The guarded copy reads as null if `reset` or application teardown deleted the client during
    // the await, so nothing dangling is published. If another caller promoted it first, `slot` is
    // left as it is. A restore that throws skips this step and leaves the client in `opening`, so
    // a retry reuses it instead of creating a second one.
    if (client && !slot()) {
        slot() = client;
        opening().clear();
    }
}

SupabaseClient &SupabaseBootstrap::client()
{
    if (!slot())
        throw StateError(QStringLiteral("SupabaseBootstrap.initialize() não foi chamado."));
    return *slot();
}

bool SupabaseBootstrap::isInitialized()
{
    return !slot().isNull();
}

void SupabaseBootstrap::reset()
{
    delete slot().data();
    delete opening().data();
    slot().clear();
    opening().clear();
}
