/*
 * Tests a store that saves, loads and removes byte values by key, either through a keychain or as
 * one file per key in a directory. Each test uses its own temporary directory and waits on every
 * coroutine task with runTask, so results are checked only after a task has finished. The tests
 * check owner-only permissions, that the stored bytes differ from the plain value, persistence
 * across store instances, that remove deletes the file, that operations complete in call order,
 * and that an unreachable keychain falls back to the file within a bounded time.
 */
#include "shared/data/session_store.h"

#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using testsupport::runTask;

class SessionStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void fileFallbackIsReadableOnlyByTheUser();
    void removeForgetsTheValue();
    void operationsRunInCallOrder();
    void unavailableKeychainFallsBackToTheFileInTime();
};

namespace {

// Builds options with the keychain switched off, so every value goes to a file under directory;
// the keychain test switches it back on afterwards.
SessionStore::Options fileOnly(const QString &directory)
{
    SessionStore::Options options;
    options.useKeychain = false;
    options.directory = directory;
    return options;
}

} // namespace

void SessionStoreTest::fileFallbackIsReadableOnlyByTheUser()
{
    QTemporaryDir root;
    // The "session" subdirectory does not exist yet inside the fresh temporary directory, so the
    // save must create it, and its permissions are checked below as well as the file's.
    const QString directory = root.path() + QStringLiteral("/session");
    SessionStore store(fileOnly(directory));
    // The key contains a slash, a colon and a space, yet its file must sit directly in directory.
    // The value is 12 bytes with an embedded NUL, and the explicit length keeps everything after
    // the NUL.
    runTask(store.save(QStringLiteral("key/with:odd chars"), QByteArray("secret\0bytes", 12)));

    const QString path = store.filePath(QStringLiteral("key/with:odd chars"));
    QCOMPARE(QFileInfo(path).dir().path(), directory);
    // Every group and other bit: masking the file's or the directory's permissions with it must
    // leave nothing, so only the owner bits may be set.
    const QFileDevice::Permissions othersMask = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions filePermissions = QFile::permissions(path);
    QVERIFY(filePermissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(filePermissions & othersMask, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(directory) & othersMask, QFileDevice::Permissions());
    // The secret is not stored as plain text.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("secret"));

    // A second store on the same directory proves the value came from the file and not from the
    // first store's memory. An unknown key loads as nullopt, not as an empty array.
    SessionStore reopened(fileOnly(directory));
    QCOMPARE(runTask(reopened.load(QStringLiteral("key/with:odd chars"))),
             std::optional<QByteArray>(QByteArray("secret\0bytes", 12)));
    QCOMPARE(runTask(reopened.load(QStringLiteral("other"))), std::nullopt);
}

void SessionStoreTest::removeForgetsTheValue()
{
    QTemporaryDir root;
    SessionStore store(fileOnly(root.path()));
    runTask(store.save(QStringLiteral("k"), QByteArray("v")));
    runTask(store.remove(QStringLiteral("k")));
    QCOMPARE(runTask(store.load(QStringLiteral("k"))), std::nullopt);
    // Removal deletes the backing file rather than leaving an empty value behind.
    QVERIFY(!QFile::exists(store.filePath(QStringLiteral("k"))));
}

void SessionStoreTest::operationsRunInCallOrder()
{
    QTemporaryDir root;
    SessionStore store(fileOnly(root.path()));
    // Started together, finished in order: the last write wins.
    auto first = store.save(QStringLiteral("k"), QByteArray("1"));
    auto second = store.remove(QStringLiteral("k"));
    auto third = store.save(QStringLiteral("k"), QByteArray("3"));
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    QCOMPARE(runTask(store.load(QStringLiteral("k"))), std::optional<QByteArray>("3"));
}

void SessionStoreTest::unavailableKeychainFallsBackToTheFileInTime()
{
    QTemporaryDir root;
    SessionStore::Options options = fileOnly(root.path());
    options.useKeychain = true;
    // A random service name per run keeps this test's keychain entries apart from other runs and
    // from real entries.
    options.keychainService = QStringLiteral("VendimoTest-") + QUuid::createUuid().toString(QUuid::Id128);
    // The 2500 ms bound below leaves room for one 800 ms time-out plus file work, so the load must
    // not wait for the keychain a second time after the save gave up on it.
    options.keychainTimeout = std::chrono::milliseconds(800);
    SessionStore store(options);
    QElapsedTimer clock;
    clock.start();
    runTask(store.save(QStringLiteral("k"), QByteArray("v")));
    QCOMPARE(runTask(store.load(QStringLiteral("k"))), std::optional<QByteArray>("v"));
    // Whatever the machine offers, a missing keychain costs at most one time-out.
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    // Either branch is valid. A file exists only when the keychain proved unusable; when it works,
    // the value lives only in the keychain.
    if (!store.keychainUsable())
        QVERIFY(QFile::exists(store.filePath(QStringLiteral("k"))));
    else
        QVERIFY(!QFile::exists(store.filePath(QStringLiteral("k"))));
    // Removal must clear the value from whichever backend received it.
    runTask(store.remove(QStringLiteral("k")));
    QCOMPARE(runTask(store.load(QStringLiteral("k"))), std::nullopt);
}

VENDIMO_TEST_MAIN(SessionStoreTest, QCoreApplication)
#include "session_store_test.moc"
