/*
 * Keeps byte values per key in the system keychain through QKeychain, or in a user-only file when
 * the keychain is switched off, fails or times out. Each public operation waits for the store's
 * turn through acquire(), and a Turn guard releases it when the coroutine ends, even by exception,
 * so operations never overlap. Values are wrapped in a JSON envelope with a save time, which lets
 * load() pick the newer of the keychain and file copies. Any keychain failure or time-out clears
 * m_keychainUsable, and from then on this store uses only the file.
 */
#include "shared/data/session_store.h"

#include "shared/errors/state_error.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <qt6keychain/keychain.h>

namespace {

constexpr QFileDevice::Permissions kUserOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kUserOnlyDirectory =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Any character other than ASCII letters, digits, `-`, `_` and `.` becomes `_`, so key `a/b:c`
// gives `a_b_c.json` and the name never contains a path separator.
QString safeFileName(const QString &key)
{
    QString name;
    for (const QChar c : key) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                           || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        name.append(plain ? c : QLatin1Char('_'));
    }
    return name + QStringLiteral(".json");
}

// Waits for a keychain job, at most the given time. On time-out the job is left to finish
// and delete itself.
template<typename JobType>
QCoro::Task<bool> runJob(JobType *job, std::chrono::milliseconds timeout)
{
    // Auto-delete is off so the job outlives its finished signal and the caller can still read its
    // error and data.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // The wait is set up before start(), so a job that finishes at once is not missed.
    auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished, timeout);
    job->start();
    const auto result = co_await std::move(finished);
    if (!result) {
        // After a time-out the job is left to its own finish, so it goes back to deleting itself.
        job->setAutoDelete(true);
        co_return false;
    }
    co_return true;
}

} // namespace

// Holds the store's turn for the life of one operation, also when it throws.
class SessionStore::Turn
{
public:
    explicit Turn(SessionStore *store)
        : m_store(store)
    {}
    ~Turn()
    {
        // QPointer becomes null if the store is destroyed first, and the destructor then skips
        // release().
        if (m_store)
            m_store->release();
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

private:
    QPointer<SessionStore> m_store;
};

SessionStore::SessionStore(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_keychainUsable(m_options.useKeychain)
{
    if (m_options.directory.isEmpty())
        m_options.directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                              + QStringLiteral("/session");
}

QString SessionStore::filePath(const QString &key) const
{
    return m_options.directory + QLatin1Char('/') + safeFileName(key);
}

QCoro::Task<void> SessionStore::acquire()
{
    QPointer<SessionStore> self(this);
    // Every waiter resumes on released() and the first to run takes the turn, so the rest must
    // check m_busy again and keep waiting.
    while (self && m_busy)
        co_await qCoro(this, &SessionStore::released);
    // If the store was destroyed while waiting, no turn is taken and StateError is thrown.
    if (!self)
        throw StateError(QStringLiteral("SessionStore destroyed during an operation"));
    m_busy = true;
}

void SessionStore::release()
{
    m_busy = false;
    emit released();
}

QCoro::Task<std::optional<QByteArray>> SessionStore::load(QString key)
{
    co_await acquire();
    Turn turn(this);
    std::optional<Stored> best;
    if (m_keychainUsable) {
        if (const auto secret = co_await keychainRead(key))
            best = unwrap(*secret);
    }
    // The file wins only with a strictly later saved_at, so a tie keeps the keychain copy.
    if (const auto file = fileRead(key)) {
        const std::optional<Stored> fromFile = unwrap(*file);
        // After a keychain time-out the newer copy may be the file's.
        if (fromFile && (!best || fromFile->savedAt > best->savedAt))
            best = fromFile;
    }
    if (!best)
        co_return std::nullopt;
    co_return best->value;
}

QCoro::Task<void> SessionStore::save(QString key, QByteArray value)
{
    co_await acquire();
    Turn turn(this);
    const QByteArray data = wrap(value);
    // A successful keychain write removes any file copy, leaving the value only in the keychain.
    if (m_keychainUsable && co_await keychainWrite(key, data)) {
        fileRemove(key);
        co_return;
    }
    // When the keychain is off or its write failed, the file is the only copy; a failed file write
    // is only logged and the caller is not told.
    if (!fileWrite(key, data))
        qWarning().noquote() << "SessionStore: falha ao gravar a sessão em" << filePath(key);
}

QCoro::Task<void> SessionStore::remove(QString key)
{
    co_await acquire();
    Turn turn(this);
    // The keychain step is skipped once the keychain is unusable; the file is removed in every
    // case.
    if (m_keychainUsable)
        co_await keychainDelete(key);
    fileRemove(key);
}

QCoro::Task<std::optional<QByteArray>> SessionStore::keychainRead(QString key)
{
    QPointer<SessionStore> self(this);
    // The job is a child of the store and is destroyed along with it; self shows whether members
    // may still be touched after the wait.
    auto *job = new QKeychain::ReadPasswordJob(m_options.keychainService, this);
    job->setKey(key);
    const bool finished = co_await runJob(job, m_options.keychainTimeout);
    if (!self) // the job went with its parent
        co_return std::nullopt;
    if (!finished) {
        m_keychainUsable = false;
        co_return std::nullopt;
    }
    std::optional<QByteArray> result;
    // EntryNotFound only means no value under this key; any other error turns the keychain off.
    if (job->error() == QKeychain::NoError)
        result = job->binaryData();
    else if (job->error() != QKeychain::EntryNotFound)
        m_keychainUsable = false;
    job->deleteLater();
    co_return result;
}

QCoro::Task<bool> SessionStore::keychainWrite(QString key, QByteArray data)
{
    QPointer<SessionStore> self(this);
    auto *job = new QKeychain::WritePasswordJob(m_options.keychainService, this);
    job->setKey(key);
    job->setBinaryData(data);
    const bool finished = co_await runJob(job, m_options.keychainTimeout);
    if (!self)
        co_return false;
    // A time-out or any error counts as not written and turns the keychain off; a timed-out job
    // deletes itself, so only a finished one is deleted here.
    const bool written = finished && job->error() == QKeychain::NoError;
    if (finished)
        job->deleteLater();
    if (!written)
        m_keychainUsable = false;
    co_return written;
}

QCoro::Task<void> SessionStore::keychainDelete(QString key)
{
    QPointer<SessionStore> self(this);
    auto *job = new QKeychain::DeletePasswordJob(m_options.keychainService, this);
    job->setKey(key);
    const bool finished = co_await runJob(job, m_options.keychainTimeout);
    if (!self)
        co_return;
    if (!finished) {
        m_keychainUsable = false;
        co_return;
    }
    // Deleting a key that does not exist is not a failure.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        m_keychainUsable = false;
    job->deleteLater();
}

std::optional<QByteArray> SessionStore::fileRead(const QString &key) const
{
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool SessionStore::fileWrite(const QString &key, const QByteArray &data) const
{
    QDir directory(m_options.directory);
    // mkpath also creates missing parents; the directory is then set user-only whether it was just
    // made or already existed.
    if (!directory.exists() && !QDir().mkpath(m_options.directory))
        return false;
    QFile::setPermissions(m_options.directory, kUserOnlyDirectory);

    const QString path = filePath(key);
    // QSaveFile keeps the permissions of an existing file, so the file is first created
    // user-only; the secret is never on disk readable by others, not even briefly.
    if (!QFile::exists(path)) {
        QFile placeholder(path);
        if (!placeholder.open(QIODevice::WriteOnly, kUserOnlyFile))
            return false;
    }
    QFile::setPermissions(path, kUserOnlyFile);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the previous copy; the result is commit()'s.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

void SessionStore::fileRemove(const QString &key) const
{
    // A missing file is not an error; the result is ignored.
    QFile::remove(filePath(key));
}

QByteArray SessionStore::wrap(const QByteArray &value)
{
    // The value "ab" is stored as {"saved_at":<ms since epoch>,"value":"YWI="}; base64 keeps
    // arbitrary bytes valid inside JSON.
    const QJsonObject envelope{
        {QStringLiteral("saved_at"), QDateTime::currentMSecsSinceEpoch()},
        {QStringLiteral("value"), QString::fromLatin1(value.toBase64())},
    };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

std::optional<SessionStore::Stored> SessionStore::unwrap(const QByteArray &data)
{
    // Data that is not a JSON object, or lacks a string value, gives std::nullopt; a missing
    // saved_at reads as 0, so that copy loses to any copy with a time.
    const QJsonObject envelope = QJsonDocument::fromJson(data).object();
    const QJsonValue value = envelope.value(QLatin1String("value"));
    if (!value.isString())
        return std::nullopt;
    return Stored{envelope.value(QLatin1String("saved_at")).toInteger(),
                  QByteArray::fromBase64(value.toString().toLatin1())};
}
