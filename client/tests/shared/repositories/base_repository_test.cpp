#include "shared/repositories/base_repository.h"

#include "shared/data/supabase_client.h"
#include "shared/errors/map_error.h"

#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

constexpr auto loadLimit = 300ms;
// Well above the load limit, as in the program (10 s against 30 s).
constexpr auto transferLimit = 3s;

// Every read of the base, reachable from a test.
class ProbeRepository : public BaseRepository
{
public:
    explicit ProbeRepository(SupabaseClient *client)
        : BaseRepository(client, loadLimit)
    {}

    QCoro::Task<void> readRows() const { co_await rows(from(QStringLiteral("products")).select()); }
    QCoro::Task<void> readSingle() const
    {
        co_await single(from(QStringLiteral("products")).select().limit(1));
    }
    QCoro::Task<void> readMaybeSingle() const
    {
        co_await maybeSingle(from(QStringLiteral("products")).select().limit(1));
    }
    QCoro::Task<void> callProcedure() const
    {
        co_await rpc<void>(QStringLiteral("get_session_context"));
    }
};

enum class Read { Rows, Single, MaybeSingle, Procedure };

QCoro::Task<void> start(const ProbeRepository &repository, Read read)
{
    switch (read) {
    case Read::Rows:
        return repository.readRows();
    case Read::Single:
        return repository.readSingle();
    case Read::MaybeSingle:
        return repository.readMaybeSingle();
    case Read::Procedure:
        break;
    }
    return repository.callProcedure();
}

} // namespace

Q_DECLARE_METATYPE(Read)

// The load limit of repositories against a backend that accepts connections and never answers
// (a stall the real server cannot be made to produce on demand).
class BaseRepositoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stalledBackendEndsInTimeOutWithinTheLoadLimit_data();
    void stalledBackendEndsInTimeOutWithinTheLoadLimit();

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
    QTemporaryDir m_sessions;
    // Outlives every timed-out request, which keeps running after its read gave up.
    std::unique_ptr<SupabaseClient> m_client;
};

void BaseRepositoryTest::initTestCase()
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            m_held.append(socket);
    });
    SupabaseClientOptions options;
    options.useSystemKeychain = false;
    options.sessionDirectory = m_sessions.path();
    options.transferTimeout = transferLimit;
    m_client = std::make_unique<SupabaseClient>(
        QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()), QStringLiteral("k"),
        options);
}

void BaseRepositoryTest::cleanupTestCase()
{
    // The requests the reads gave up on end at the transfer limit; only then may their client go.
    QTest::qWait(std::chrono::milliseconds(transferLimit).count() + 500);
    m_client.reset();
}

void BaseRepositoryTest::stalledBackendEndsInTimeOutWithinTheLoadLimit_data()
{
    QTest::addColumn<Read>("read");
    QTest::newRow("rows") << Read::Rows;
    QTest::newRow("single") << Read::Single;
    QTest::newRow("maybe-single") << Read::MaybeSingle;
    QTest::newRow("procedure") << Read::Procedure;
}

void BaseRepositoryTest::stalledBackendEndsInTimeOutWithinTheLoadLimit()
{
    QFETCH(Read, read);

    const ProbeRepository repository(m_client.get());

    QElapsedTimer clock;
    clock.start();
    try {
        runTask(start(repository, read));
        QFAIL("expected a time-out");
    } catch (...) {
        QCOMPARE(mapError(std::current_exception()).code(), QStringLiteral("ERR_TIMEOUT"));
    }
    // Ended by the load limit, not by the transfer limit.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

VENDIMO_TEST_MAIN(BaseRepositoryTest, QCoreApplication)
#include "base_repository_test.moc"
