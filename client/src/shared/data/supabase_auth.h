#pragma once

#include "shared/data/auth_state.h"
#include "shared/data/http_transport.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <exception>
#include <functional>
#include <optional>

class QTimer;
class SessionStore;
class SupabaseClient;

// The authentication half of the backend client: password and e-mail-code sign-in, PKCE,
// user updates, sign-out, and the session: persisted, restored at start, renewed before it
// expires, and published as a stream of events.
class SupabaseAuth : public QObject
{
    Q_OBJECT

public:
    enum class SignOutScope { Global, Local, Others };

    SupabaseAuth(SupabaseClient *client, QObject *parent = nullptr);
    ~SupabaseAuth() override;

    // Restores the stored session; the first event (InitialSession) follows. Runs once.
    QCoro::Task<void> initialize();

    const std::optional<AuthSession> &currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;
    const std::optional<AuthState> &latestState() const { return m_latest; }

    // Calls handler with every event while receiver lives, starting at once with the latest
    // event when there is one.
    QMetaObject::Connection subscribe(QObject *receiver,
                                      std::function<void(const AuthState &)> handler);

    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    // Sends a 6-digit code. createUser false sends nothing new for an unknown address;
    // data becomes the user's metadata.
    QCoro::Task<void> signInWithOtp(QString email, bool createUser = true, QJsonObject data = {});
    QCoro::Task<AuthSession> verifyOtp(QString email, QString token,
                                       QString type = QStringLiteral("email"));
    QCoro::Task<AuthUser> getUser();
    // Attributes as the service takes them: "password", "email", "data" (metadata to merge).
    QCoro::Task<AuthUser> updateUser(QJsonObject attributes);
    QCoro::Task<void> signOut(SignOutScope scope = SignOutScope::Global);
    QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo = {});
    QCoro::Task<AuthSession> exchangeCodeForSession(QString authCode);
    // Renews the session now; concurrent calls share one request, because the service
    // accepts each refresh token once.
    QCoro::Task<AuthSession> refreshSession();

    // The bearer token for a table, procedure or storage request: the user's (renewed first
    // when it is about to expire), else the publishable key.
    QCoro::Task<QString> accessTokenForRequest();

signals:
    void authStateChanged(const AuthState &state);
    void refreshSettled();

private:
    QCoro::Task<QJsonValue> call(QByteArray method, QString path, QByteArray query,
                                 std::optional<QJsonObject> body, QString bearer);
    QCoro::Task<void> applySession(AuthSession session, AuthChangeEvent event);
    QCoro::Task<void> dropSession();
    QCoro::Task<void> persist();
    QCoro::Task<void> autoRefresh();
    QCoro::Task<QJsonObject> pkceFields(bool recovery);
    void publish(AuthChangeEvent event);
    void scheduleRefresh();
    void retryRefreshLater();
    QString verifierKey() const;
    qint64 nowSeconds() const;

    SupabaseClient *m_client;
    SessionStore *m_store;
    QTimer *m_refreshTimer;
    std::optional<AuthSession> m_session;
    std::optional<AuthState> m_latest;
    bool m_initialized = false;
    bool m_refreshing = false;
    std::exception_ptr m_refreshFailure;
    int m_refreshAttempt = 0;
};
