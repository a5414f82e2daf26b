#pragma once

// Accounts on the test backend, made the way the program makes them: an e-mail code, then a
// password, then (for an owner) an organization.

#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"

#include "support/task_runner.h"
#include "support/test_backend_client.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

namespace testsupport {

// Points the program's backend client at the test backend, with its session in a file of its
// own named by `storageKey` under `directory`.
inline void openBackend(const QString &directory, const QString &storageKey)
{
    SupabaseBootstrap::reset();
    runTask(SupabaseBootstrap::initialize(isolatedOptions(directory, storageKey)));
}

struct AccountOptions
{
    bool withOrganization = true;
    bool mustChangePassword = false;
    // Joins this organization through an invitation instead of creating one.
    QString joinOrganizationId;
    // The codes the invitation grants.
    QStringList permissions;
};

// A confirmed account with `password`, signed out again; returns its e-mail. Leaves the backend
// client open on a session file of its own.
inline QString createAccount(const QString &directory, const QString &tag, const QString &password,
                             AccountOptions options = {})
{
    const QString email = uniqueEmail(tag);
    const bool joins = !options.joinOrganizationId.isEmpty();
    if (joins) {
        // What an administrator's invitation leaves behind, written as the operator.
        vendimo::test::sql("insert into public.organization_invitations "
                           "(organization_id, email, name, permission_codes) "
                           "values ($1, $2, $3, string_to_array(nullif($4, ''), ','))",
                           {text(options.joinOrganizationId), text(email), text(tag),
                            text(options.permissions.join(QLatin1Char(',')))});
    }
    openBackend(directory, QStringLiteral("setup-") + tag);
    SupabaseAuthRepository auth;
    const QDateTime requested = QDateTime::currentDateTime();
    runTask(auth.requestOtp(email, true, QJsonObject{{QStringLiteral("name"), tag}}));
    runTask(auth.verifyOtp(email, waitForCode(email, requested)));
    runTask(auth.setPassword(password));
    if (joins) {
        runTask(SupabaseBootstrap::client().rpc(QStringLiteral("accept_invitation"), {}));
    } else if (options.withOrganization) {
        runTask(SupabaseBootstrap::client().rpc(
            QStringLiteral("create_own_organization"),
            QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Loja ") + tag},
                        {QStringLiteral("p_owner_name"), tag}}));
    }
    if (options.mustChangePassword)
        runTask(auth.updateUserData(QJsonObject{{QStringLiteral("must_change_password"), true}}));
    runTask(auth.signOut());
    return email;
}

} // namespace testsupport
