/*
 * Maps AuthRepository calls onto SupabaseAuth. E-mail addresses and codes are trimmed, and
 * password and metadata changes are shaped into updateUser attributes. The client is resolved on
 * every call through client(), so a repository built without one uses whatever SupabaseBootstrap
 * holds at that moment.
 */
#include "shared/data/supabase_auth_repository.h"

#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"

SupabaseAuthRepository::SupabaseAuthRepository(SupabaseClient *client)
    : m_client(client)
{}

SupabaseClient &SupabaseAuthRepository::client() const
{
    // Resolved on every call and never cached.
    return m_client ? *m_client : SupabaseBootstrap::client();
}

QCoro::Task<void> SupabaseAuthRepository::signInWithPassword(QString email, QString password)
{
    // Only the e-mail is trimmed; spaces in a password are kept as typed.
    co_await client().auth().signInWithPassword(email.trimmed(), password);
}

QCoro::Task<void> SupabaseAuthRepository::signOut()
{
    co_await client().auth().signOut();
}

std::optional<AuthUser> SupabaseAuthRepository::currentUser() const
{
    return client().auth().currentUser();
}

QMetaObject::Connection SupabaseAuthRepository::authStateChanges(
    QObject *receiver, std::function<void(const AuthState &)> handler)
{
    return client().auth().subscribe(receiver, std::move(handler));
}

bool SupabaseAuthRepository::mustChangePassword() const
{
    const std::optional<AuthUser> user = currentUser();
    // A missing or non-boolean flag reads as false.
    return user
           && user->userMetadata().value(QLatin1String("must_change_password")).toBool(false);
}

QCoro::Task<void> SupabaseAuthRepository::requestOtp(QString email, bool createAccount,
                                                     std::optional<QJsonObject> data)
{
    co_await client().auth().signInWithOtp(email.trimmed(), createAccount,
                                         data.value_or(QJsonObject()));
}

QCoro::Task<void> SupabaseAuthRepository::verifyOtp(QString email, QString code)
{
    co_await client().auth().verifyOtp(email.trimmed(), code.trimmed());
}

QCoro::Task<void> SupabaseAuthRepository::setPassword(QString password)
{
    // Clearing must_change_password with null makes mustChangePassword read false afterwards,
    // since toBool(false) on null is false.
    const QJsonObject attributes{
        {QStringLiteral("password"), password},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("must_change_password"), QJsonValue::Null}}},
    };
    co_await client().auth().updateUser(attributes);
}

QCoro::Task<void> SupabaseAuthRepository::updateUserData(QJsonObject data)
{
    const QJsonObject attributes{{QStringLiteral("data"), data}};
    co_await client().auth().updateUser(attributes);
}
