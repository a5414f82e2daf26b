#pragma once

#include "shared/data/auth_repository.h"

class SupabaseClient;

// AuthRepository over the backend client held by SupabaseBootstrap (or one given explicitly).
class SupabaseAuthRepository : public AuthRepository
{
public:
    // Without a client, each call takes SupabaseBootstrap::client() and so throws before
    // start-up has opened it.
    explicit SupabaseAuthRepository(SupabaseClient *client = nullptr);

    QCoro::Task<void> signInWithPassword(QString email, QString password) override;
    QCoro::Task<void> signOut() override;
    std::optional<AuthUser> currentUser() const override;
    QMetaObject::Connection authStateChanges(
        QObject *receiver, std::function<void(const AuthState &)> handler) override;
    bool mustChangePassword() const override;
    QCoro::Task<void> requestOtp(QString email, bool createAccount = true,
                                 std::optional<QJsonObject> data = std::nullopt) override;
    QCoro::Task<void> verifyOtp(QString email, QString code) override;
    QCoro::Task<void> setPassword(QString password) override;
    QCoro::Task<void> updateUserData(QJsonObject data) override;

private:
    SupabaseClient &client() const;

    SupabaseClient *m_client;
};
