/*
 * Talks to the authentication service over HTTP and keeps the signed-in session in memory, in a
 * SessionStore and on a single-shot renewal timer. Every request goes through call, which sets the
 * headers, sends through the client's transport and turns failed answers into AuthError. Answers
 * that carry a session pass through applySession, which stores, persists, reschedules renewal and
 * publishes an AuthState; dropSession does the reverse. Renewals are serialized by m_refreshing
 * and the refreshSettled signal, so concurrent callers share one request. Each coroutine holds a
 * QPointer to the object and calls ensureAlive after each await, because the object may be
 * destroyed while a request is pending.
 */
#include "shared/data/supabase_auth.h"

#include "shared/data/session_store.h"
#include "shared/data/supabase_client.h"
#include "shared/data/wire_format.h"
#include "shared/errors/auth_error.h"
#include "shared/errors/backend_error.h"
#include "shared/errors/network_error.h"
#include "shared/errors/state_error.h"
#include "shared/errors/timeout_error.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

const QByteArray kApiVersion = QByteArrayLiteral("2024-01-01");
const QByteArray kClientInfo = QByteArrayLiteral("vendimo-desktop/0.1.0");
const QByteArray kGet = QByteArrayLiteral("GET");
const QByteArray kPost = QByteArrayLiteral("POST");
const QByteArray kGrantPassword = QByteArrayLiteral("grant_type=password");
const QString kToken = QStringLiteral("token");
const QString kUser = QStringLiteral("user");

// Called after each co_await: the QPointer turns null when the object was destroyed while the
// coroutine was suspended, and going on would touch freed members.
void ensureAlive(const QPointer<SupabaseAuth> &self)
{
    if (!self)
        throw StateError(QStringLiteral("the backend client was closed during the request"));
}

AuthError authErrorOf(const HttpResponse &response)
{
    // A throwaway AuthError carrying only the status decides retryability, so the status rule that
    // isTransient uses also picks the generic "unavailable" message, and the body is then ignored.
    const AuthError probe(QString(), response.status);
    if (probe.isRetryable())
        return AuthError(QStringLiteral("authentication service unavailable (HTTP %1)")
                             .arg(response.status),
                         response.status);
    const std::optional<QJsonValue> body = wire::parseJson(response.body);
    // A body that is not JSON, or is JSON but not an object, yields an error that carries only the
    // status.
    if (!body || !body->isObject())
        return AuthError(QStringLiteral("unexpected authentication answer (HTTP %1)")
                             .arg(response.status),
                         response.status);
    // The message comes from the first of these keys, in this order, that wire::firstString finds;
    // a status-only text is the fallback.
    QString message = wire::firstString(*body, {"msg", "message", "error_description", "error"});
    if (message.isEmpty())
        message = QStringLiteral("authentication failed (HTTP %1)").arg(response.status);
    // "code" is preferred; "error_code" is read only when "code" gives nothing.
    QString code = wire::firstString(*body, {"code"});
    if (code.isEmpty())
        code = wire::firstString(*body, {"error_code"});
    return AuthError(message, response.status, code);
}

// The expiry is computed from the lifetime in the body, counted from now. A body without a session
// or user becomes an AuthError with status 500, so callers never apply a partial session.
AuthSession sessionOf(const QJsonValue &body, qint64 now)
{
    const std::optional<AuthSession> session =
        AuthSession::fromJson(body.toObject(), now, AuthSession::Expiry::FromLifetime);
    if (!session)
        throw AuthError(QStringLiteral("Auth session or user missing"), 500);
    return *session;
}

// The user endpoints may answer with the user at the top level or wrapped under "user"; both
// shapes are accepted.
AuthUser userOf(const QJsonValue &body)
{
    const QJsonObject object = body.toObject();
    const QJsonValue wrapped = object.value(QLatin1String("user"));
    return AuthUser::fromJson(wrapped.isObject() ? wrapped.toObject() : object);
}

// Network and timeout errors count as transient, and an AuthError counts only when its status is
// retryable. Anything else counts as final, including a StateError from ensureAlive or a parse
// error from sessionOf.
bool isTransient(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        return error.isRetryable();
    } catch (const NetworkError &) {
        return true;
    } catch (const TimeoutError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QByteArray redirectQuery(const QString &redirectTo)
{
    // An empty redirectTo adds no query parameter at all.
    if (redirectTo.isEmpty())
        return {};
    return QByteArrayLiteral("redirect_to=") + wire::encodeQueryComponent(redirectTo);
}

} // namespace

SupabaseAuth::SupabaseAuth(SupabaseClient *client, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_store(nullptr)
    , m_refreshTimer(new QTimer(this))
{
    const SupabaseClientOptions &options = client->options();
    SessionStore::Options storeOptions;
    storeOptions.useKeychain = options.useSystemKeychain;
    storeOptions.directory = options.sessionDirectory;
    storeOptions.keychainTimeout = options.keychainTimeout;
    // The store is parented to this object, so Qt deletes it together with the auth object.
    m_store = new SessionStore(storeOptions, this);

    // Single-shot: each firing is armed explicitly by scheduleRefresh or retryRefreshLater, so a
    // failed renewal never repeats on its own.
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { autoRefresh(); });
}

SupabaseAuth::~SupabaseAuth() = default;

std::optional<AuthUser> SupabaseAuth::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user();
}

QMetaObject::Connection SupabaseAuth::subscribe(QObject *receiver,
                                                std::function<void(const AuthState &)> handler)
{
    // Qt drops the connection when receiver is destroyed, because receiver is the context object;
    // the lambda holds its own copy of handler.
    const QMetaObject::Connection connection =
        connect(this, &SupabaseAuth::authStateChanged, receiver,
                [handler](const AuthState &state) { handler(state); });
    // A late subscriber gets the latest event synchronously, before subscribe returns, and so does
    // not wait for the next change.
    if (m_latest)
        handler(*m_latest);
    return connection;
}

QCoro::Task<void> SupabaseAuth::initialize()
{
    QPointer<SupabaseAuth> self(this);
    // Later calls never restore again. They only wait until the first caller has published, or
    // return at once if it already has.
    if (m_initialized) {
        // Another caller is restoring the session: done when it publishes the first event.
        if (!m_latest)
            co_await qCoro(this, &SupabaseAuth::authStateChanged);
        co_return;
    }
    // Set before the first await, so a concurrent second call takes the early branch above.
    m_initialized = true;

    if (m_client->options().persistSession) {
        const std::optional<QByteArray> stored = co_await m_store->load(m_client->options().storageKey);
        ensureAlive(self);
        // Invalid stored JSON gives an empty object to AuthSession::fromJson, the same as when no
        // session was stored.
        if (stored)
            m_session = AuthSession::fromJson(QJsonDocument::fromJson(*stored).object(),
                                              nowSeconds(), AuthSession::Expiry::Stored);
        // A restored session that is close to expiry is renewed before the first event, so
        // subscribers start with a usable token.
        if (m_session && m_session->needsRefresh(nowSeconds())) {
            bool retry = false;
            try {
                co_await refreshSession();
            } catch (...) {
                // A rejected token already dropped the session; an unreachable service keeps
                // it and is asked again shortly.
                retry = isTransient(std::current_exception());
            }
            ensureAlive(self);
            // On a transient failure the old session is kept and published, and the backoff timer
            // is armed instead of the normal schedule.
            if (retry) {
                retryRefreshLater();
                publish(AuthChangeEvent::InitialSession);
                co_return;
            }
        }
    }
    // Also reached when persistence is off; scheduleRefresh does nothing without a session.
    scheduleRefresh();
    publish(AuthChangeEvent::InitialSession);
}

QCoro::Task<AuthSession> SupabaseAuth::signInWithPassword(QString email, QString password)
{
    QPointer<SupabaseAuth> self(this);
    // GCC 12 rejects string literals inside a co_await expression: requests are built first.
    const QJsonObject request{{QStringLiteral("email"), email},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("gotrue_meta_security"), QJsonObject()}};
    // The password grant is authorized with the publishable key, since no user token exists yet.
    const QJsonValue body = co_await call(kPost, kToken, kGrantPassword, request, m_client->anonKey());
    ensureAlive(self);
    const AuthSession session = sessionOf(body, nowSeconds());
    co_await applySession(session, AuthChangeEvent::SignedIn);
    co_return session;
}

QCoro::Task<void> SupabaseAuth::signInWithOtp(QString email, bool createUser, QJsonObject data)
{
    QPointer<SupabaseAuth> self(this);
    // pkceFields either adds a fresh challenge and stores its verifier, or adds explicit nulls;
    // false marks a later exchange as SignedIn.
    QJsonObject body = co_await pkceFields(false);
    ensureAlive(self);
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("data"), data);
    body.insert(QStringLiteral("create_user"), createUser);
    body.insert(QStringLiteral("gotrue_meta_security"), QJsonObject());
    const QString path = QStringLiteral("otp");
    // Nothing is returned: the code travels by e-mail and is confirmed through verifyOtp.
    co_await call(kPost, path, QByteArray(), body, m_client->anonKey());
}

QCoro::Task<AuthSession> SupabaseAuth::verifyOtp(QString email, QString token, QString type)
{
    QPointer<SupabaseAuth> self(this);
    const QJsonObject request{{QStringLiteral("email"), email},
                              {QStringLiteral("token"), token},
                              {QStringLiteral("type"), type},
                              {QStringLiteral("gotrue_meta_security"), QJsonObject()}};
    const QString path = QStringLiteral("verify");
    const QJsonValue body = co_await call(kPost, path, QByteArray(), request, m_client->anonKey());
    ensureAlive(self);
    const AuthSession session = sessionOf(body, nowSeconds());
    // For example, type "recovery" publishes PasswordRecovery, while "email" or any other type
    // publishes SignedIn.
    const AuthChangeEvent event = type == QLatin1String("recovery") ? AuthChangeEvent::PasswordRecovery
                                                                     : AuthChangeEvent::SignedIn;
    co_await applySession(session, event);
    co_return session;
}

QCoro::Task<AuthUser> SupabaseAuth::getUser()
{
    QPointer<SupabaseAuth> self(this);
    // Checked first, because accessTokenForRequest would otherwise fall back to the publishable
    // key and send the request anonymously.
    if (!m_session)
        throw AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));
    const QString token = co_await accessTokenForRequest();
    ensureAlive(self);
    const QJsonValue body = co_await call(kGet, kUser, QByteArray(), std::nullopt, token);
    co_return userOf(body);
}

QCoro::Task<AuthUser> SupabaseAuth::updateUser(QJsonObject attributes)
{
    QPointer<SupabaseAuth> self(this);
    if (!m_session)
        throw AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));
    const QString token = co_await accessTokenForRequest();
    ensureAlive(self);
    // The PKCE fields are sent as explicit nulls with every update.
    attributes.insert(QStringLiteral("code_challenge"), QJsonValue::Null);
    attributes.insert(QStringLiteral("code_challenge_method"), QJsonValue::Null);
    const QByteArray put = QByteArrayLiteral("PUT");
    const QJsonValue body = co_await call(put, kUser, QByteArray(), attributes, token);
    ensureAlive(self);
    const AuthUser user = userOf(body);
    // Checked again because a sign-out or a rejected refresh may have dropped the session during
    // the request. The user is then returned without storing or publishing it.
    if (m_session) {
        AuthSession updated = *m_session;
        updated.setUser(user);
        co_await applySession(updated, AuthChangeEvent::UserUpdated);
    }
    co_return user;
}

QCoro::Task<void> SupabaseAuth::signOut(SignOutScope scope)
{
    QPointer<SupabaseAuth> self(this);
    std::exception_ptr failure;
    // Without a session no request is made, but the local clean-up below still runs.
    if (m_session) {
        // The stored token is used as it is, without renewal; if it has expired, the 401 that
        // follows is accepted below.
        const QString token = m_session->accessToken();
        const QByteArray query = scope == SignOutScope::Global  ? QByteArrayLiteral("scope=global")
                                 : scope == SignOutScope::Local ? QByteArrayLiteral("scope=local")
                                                                : QByteArrayLiteral("scope=others");
        try {
            const QString path = QStringLiteral("logout");
            co_await call(kPost, path, query, std::nullopt, token);
        } catch (const AuthError &error) {
            // An unknown or already revoked session is signed out anyway.
            const int status = error.httpStatus();
            // A 401, 403 or 404 counts as signed out; any other failure is kept and rethrown after
            // the local drop.
            if (status != 401 && status != 403 && status != 404)
                failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        ensureAlive(self);
    }
    // The local session goes even when the service could not be told: whoever asked to sign
    // out of this computer must not stay signed in. The failure is still reported.
    if (scope != SignOutScope::Others)
        co_await dropSession();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SupabaseAuth::resetPasswordForEmail(QString email, QString redirectTo)
{
    QPointer<SupabaseAuth> self(this);
    QJsonObject body = co_await pkceFields(true);
    ensureAlive(self);
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("gotrue_meta_security"), QJsonObject());
    const QString path = QStringLiteral("recover");
    co_await call(kPost, path, redirectQuery(redirectTo), body, m_client->anonKey());
}

QCoro::Task<AuthSession> SupabaseAuth::exchangeCodeForSession(QString authCode)
{
    QPointer<SupabaseAuth> self(this);
    // The verifier was saved by pkceFields as "<verifier>" or "<verifier>/recovery".
    const std::optional<QByteArray> stored = co_await m_store->load(verifierKey());
    ensureAlive(self);
    if (!stored || stored->isEmpty())
        throw AuthError(QStringLiteral("PKCE code verifier not found in storage. This can happen "
                                       "if the auth flow was initiated in another program."),
                        0, QStringLiteral("pkce_code_verifier_not_found"));
    // A hex verifier never contains '/', so there are at most two parts; parts.value(1) is empty
    // when no suffix was stored.
    const QList<QByteArray> parts = stored->split('/');
    const QString verifier = QString::fromLatin1(parts.value(0));
    const bool recovery = parts.value(1) == "recovery";
    const QJsonObject request{{QStringLiteral("auth_code"), authCode},
                              {QStringLiteral("code_verifier"), verifier}};
    const QByteArray grant = QByteArrayLiteral("grant_type=pkce");
    const QJsonValue body = co_await call(kPost, kToken, grant, request, m_client->anonKey());
    ensureAlive(self);
    // Removed only after a successful exchange; if call throws, the verifier stays for another
    // attempt.
    co_await m_store->remove(verifierKey());
    ensureAlive(self);
    const AuthSession session = sessionOf(body, nowSeconds());
    co_await applySession(session, recovery ? AuthChangeEvent::PasswordRecovery
                                            : AuthChangeEvent::SignedIn);
    co_return session;
}

QCoro::Task<AuthSession> SupabaseAuth::refreshSession()
{
    QPointer<SupabaseAuth> self(this);
    // A refresh is already running. This call waits for refreshSettled and reports that outcome
    // instead of spending the same refresh token a second time.
    if (m_refreshing) {
        co_await qCoro(this, &SupabaseAuth::refreshSettled);
        ensureAlive(self);
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        if (m_session)
            co_return AuthSession(*m_session);
        // The failure the running refresh recorded is rethrown to every waiter.
        if (m_refreshFailure)
            std::rethrow_exception(m_refreshFailure);
        throw AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));
    }
    if (!m_session)
        throw AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));

    // Set before the first await. Every path that finds the object still alive clears it below, so
    // waiters are always released.
    m_refreshing = true;
    // Kept to find out afterwards whether the session was replaced while the request ran.
    const QString usedToken = m_session->refreshToken();
    std::exception_ptr failure;
    std::optional<AuthSession> renewed;
    try {
        const QJsonObject request{{QStringLiteral("refresh_token"), usedToken}};
        const QByteArray grant = QByteArrayLiteral("grant_type=refresh_token");
        const QJsonValue body = co_await call(kPost, kToken, grant, request, m_client->anonKey());
        ensureAlive(self);
        renewed = sessionOf(body, nowSeconds());
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures are captured rather than propagated, so the flag and signal below are always
    // reached.
    ensureAlive(self);

    // A sign-in or sign-out while the request ran has replaced the session: keep that one.
    const bool stillCurrent = m_session && m_session->refreshToken() == usedToken;
    try {
        // Renewed and current: applied. Failed, current and not transient: dropped. A transient
        // failure, or a session replaced in the meantime, leaves m_session untouched.
        if (renewed && stillCurrent)
            co_await applySession(*renewed, AuthChangeEvent::TokenRefreshed);
        else if (!renewed && stillCurrent && !isTransient(failure))
            co_await dropSession(); // the service no longer accepts this session
    } catch (...) {
        // A persistence error is reported only when the request itself succeeded, so the first
        // failure wins.
        if (!failure)
            failure = std::current_exception();
    }
    ensureAlive(self);
    m_refreshing = false;
    // Kept for the waiters at the top of this method.
    m_refreshFailure = failure;
    emit refreshSettled();
    if (failure)
        std::rethrow_exception(failure);
    // When no failure occurred, renewed is always set, so the fallback dereference holds. A
    // replacing session takes precedence over the renewed one.
    co_return AuthSession(m_session ? *m_session : *renewed);
}

QCoro::Task<QString> SupabaseAuth::accessTokenForRequest()
{
    QPointer<SupabaseAuth> self(this);
    // Signed out: requests go out under the publishable key.
    if (!m_session)
        co_return m_client->anonKey();
    // Outside the refresh margin the current token is used without a request.
    if (!m_session->needsRefresh(nowSeconds()))
        co_return m_session->accessToken();
    try {
        const AuthSession renewed = co_await refreshSession();
        co_return renewed.accessToken();
    } catch (...) {
        ensureAlive(self);
        const std::exception_ptr failure = std::current_exception();
        // A transient failure with an unexpired token still serves this request; with an expired
        // token it is rethrown. A final failure becomes a 401 BackendError.
        if (isTransient(failure)) {
            // Service briefly unreachable: a token that is still valid serves this request.
            if (m_session && !m_session->isExpired(nowSeconds()))
                co_return m_session->accessToken();
            throw;
        }
        // The session was rejected and dropped; the request cannot act for the user.
        throw BackendError(QStringLiteral("ERR_UNAUTHENTICATED"), QStringLiteral("PGRST303"), 401);
    }
}

QCoro::Task<QJsonValue> SupabaseAuth::call(QByteArray method, QString path, QByteArray query,
                                          std::optional<QJsonObject> body, QString bearer)
{
    HttpRequest request;
    request.method = method;
    request.url = m_client->endpoint(QStringLiteral("auth/v1/") + path, query);
    // apikey always carries the publishable key, while Authorization carries either that key or a
    // user token.
    request.headers = {
        {QByteArrayLiteral("apikey"), m_client->anonKey().toUtf8()},
        {QByteArrayLiteral("X-Client-Info"), kClientInfo},
        {QByteArrayLiteral("X-Supabase-Api-Version"), kApiVersion},
        {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + bearer.toUtf8()},
    };
    // Every method except GET is sent with a JSON content type.
    if (method != "GET")
        request.headers.append({QByteArrayLiteral("Content-Type"),
                                QByteArrayLiteral("application/json;charset=UTF-8")});
    if (body)
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    else if (method != "GET")
        request.body = QByteArray();

    const HttpResponse response = co_await m_client->transport().send(request);
    // Any non-success status becomes an AuthError through authErrorOf.
    if (!response.isSuccess())
        throw authErrorOf(response);
    // An empty or whitespace-only body gives a null QJsonValue; sessionOf turns that into its 500
    // error.
    if (response.body.trimmed().isEmpty())
        co_return QJsonValue();
    const std::optional<QJsonValue> json = wire::parseJson(response.body);
    if (!json)
        throw AuthError(QStringLiteral("unexpected authentication answer (HTTP %1)").arg(response.status),
                        response.status);
    co_return *json;
}

QCoro::Task<void> SupabaseAuth::applySession(AuthSession session, AuthChangeEvent event)
{
    QPointer<SupabaseAuth> self(this);
    m_session = session;
    // Resets the backoff, so the next transient failure waits 200 ms again.
    m_refreshAttempt = 0;
    // Persisted before the event is published, so a subscriber that reads the store sees the new
    // session.
    co_await persist();
    ensureAlive(self);
    scheduleRefresh();
    publish(event);
}

QCoro::Task<void> SupabaseAuth::dropSession()
{
    QPointer<SupabaseAuth> self(this);
    m_session.reset();
    // Stopped so that no renewal fires for a session that is gone.
    m_refreshTimer->stop();
    co_await persist();
    ensureAlive(self);
    publish(AuthChangeEvent::SignedOut);
}

QCoro::Task<void> SupabaseAuth::persist()
{
    // With persistence off, nothing is written or removed.
    if (!m_client->options().persistSession)
        co_return;
    const QString key = m_client->options().storageKey;
    if (m_session)
        co_await m_store->save(key, QJsonDocument(m_session->toJson()).toJson(QJsonDocument::Compact));
    else
        co_await m_store->remove(key);
}

QCoro::Task<void> SupabaseAuth::autoRefresh()
{
    QPointer<SupabaseAuth> self(this);
    try {
        co_await refreshSession();
    } catch (...) {
        // self is checked first because the object may be gone. A final failure has already
        // dropped the session inside refreshSession, so only transient ones are retried.
        if (self && isTransient(std::current_exception()))
            retryRefreshLater();
    }
}

QCoro::Task<QJsonObject> SupabaseAuth::pkceFields(bool recovery)
{
    // PKCE off: explicit nulls are returned and no verifier is stored.
    if (!m_client->options().pkce)
        co_return QJsonObject{{QStringLiteral("code_challenge"), QJsonValue::Null},
                              {QStringLiteral("code_challenge_method"), QJsonValue::Null}};
    // 56 random bytes as 112 hexadecimal characters.
    std::array<quint32, 14> random{};
    // 14 words of 4 bytes give 56 bytes, taken low byte first.
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    QByteArray bytes;
    for (const quint32 word : random) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((word >> shift) & 0xFF));
    }
    // Hex doubles the 56 bytes to 112 characters, within the 43 to 128 that PKCE allows. The
    // SHA-256 digest of 32 bytes encodes to a 43-character base64url challenge without padding.
    const QByteArray verifier = bytes.toHex();
    const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding
                                               | QByteArray::OmitTrailingEquals);
    // The suffix tells exchangeCodeForSession to publish PasswordRecovery.
    const QByteArray stored = recovery ? verifier + QByteArrayLiteral("/recovery") : verifier;
    co_await m_store->save(verifierKey(), stored);
    co_return QJsonObject{{QStringLiteral("code_challenge"), QString::fromLatin1(challenge)},
                          {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}};
}

void SupabaseAuth::publish(AuthChangeEvent event)
{
    // Kept so that subscribe can replay the event and initialize can tell that it has been
    // published.
    m_latest = AuthState{event, m_session};
    emit authStateChanged(*m_latest);
}

void SupabaseAuth::scheduleRefresh()
{
    m_refreshTimer->stop();
    if (!m_session || !m_client->options().autoRefreshToken)
        return;
    // For example, expiresAt 10000, margin 60 and now 9000 give 940 s, so the timer gets 940000
    // ms. The clamp to 0 to 86400 s fires an overdue renewal at once and keeps the milliseconds
    // within int.
    const qint64 dueIn = m_session->expiresAt() - m_session->refreshMarginSeconds() - nowSeconds();
    m_refreshTimer->start(static_cast<int>(std::clamp<qint64>(dueIn, 0, 24 * 3600) * 1000));
}

void SupabaseAuth::retryRefreshLater()
{
    if (!m_session || !m_client->options().autoRefreshToken)
        return;
    // 200 ms, 400 ms, … up to about 25 s between attempts while the service is unreachable.
    const int delay = 200 * (1 << std::min(m_refreshAttempt, 7));
    ++m_refreshAttempt;
    m_refreshTimer->start(delay);
}

qint64 SupabaseAuth::nowSeconds() const
{
    const auto &clock = m_client->options().clock;
    // A clock set in the options replaces system time for every expiry check.
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

QString SupabaseAuth::verifierKey() const
{
    // Derived from the storage key, so the verifier is stored next to the session under the same
    // prefix.
    return m_client->options().storageKey + QStringLiteral("-code-verifier");
}
