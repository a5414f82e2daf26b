/*
 * Tests ConnectivityService's choice of port and its reachability probe hasInternet against local
 * sockets: a listening QTcpServer, a port whose server is gone, and a SilentListener that never
 * answers. probePort uses the URL's explicit port, otherwise 443 for https and 80 for http. An
 * empty or unparsable address counts as online. The timing checks require a refused connection to
 * fail fast, and a silent one to end between 2.5 and 4.5 seconds.
 */
#include "shared/services/connectivity_service.h"

#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

// A loopback port that listens but never accepts, with its queue of pending connections full:
// further connection attempts get no answer at all, like a host that drops packets.
class SilentListener
{
public:
    // Binds to port 0 so the system picks a free loopback port, then reads that port back with
    // getsockname.
    SilentListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Fill the accept queue; these connections complete and are never accepted.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, so connect returns at once instead of waiting for a handshake that the
            // listener never finishes by accepting.
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
            m_fillers.append(filler);
        }
        ::usleep(100 * 1000);
    }
    // Closes the fillers before the listener, so pending connections are torn down from the client
    // side first.
    ~SilentListener()
    {
        for (const int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    QList<int> m_fillers;
};

// The server closes when it goes out of scope, so connections to the returned port are refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort(); // closed again when server goes
}

} // namespace

class ConnectivityServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void probesTheAddressOwnPort_data();
    void probesTheAddressOwnPort();
    void addressWithoutHostCountsAsOnline();
    void listeningBackendIsReachable();
    void closedPortIsUnreachable();
    void silentHostIsUnreachableWithinTheTimeout();
};

void ConnectivityServiceTest::probesTheAddressOwnPort_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    // Rows cover an explicit port, both scheme defaults, and an explicit port on https that
    // overrides 443.
    QTest::newRow("explicit port") << "http://127.0.0.1:54321" << 54321;
    QTest::newRow("https default") << "https://abc.example.co" << 443;
    QTest::newRow("http default") << "http://localhost/" << 80;
    QTest::newRow("https explicit") << "https://h:8443/x" << 8443;
}

void ConnectivityServiceTest::probesTheAddressOwnPort()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QCOMPARE(int(ConnectivityService::probePort(QUrl(address))), port);
}

void ConnectivityServiceTest::addressWithoutHostCountsAsOnline()
{
    // Both addresses have no usable host and yield true without any connection being tried.
    QVERIFY(runTask(ConnectivityService::hasInternet(QStringLiteral(""))));
    QVERIFY(runTask(ConnectivityService::hasInternet(QStringLiteral("not a url"))));
}

void ConnectivityServiceTest::listeningBackendIsReachable()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    QVERIFY(runTask(ConnectivityService::hasInternet(address)));
}

void ConnectivityServiceTest::closedPortIsUnreachable()
{
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runTask(ConnectivityService::hasInternet(address)));
    // A refused connection must end well under the silent-host timeout, not wait it out.
    QVERIFY(clock.elapsed() < 2000);
}

void ConnectivityServiceTest::silentHostIsUnreachableWithinTheTimeout()
{
    SilentListener listener;
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(listener.port());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runTask(ConnectivityService::hasInternet(address)));
    const qint64 elapsed = clock.elapsed();
    // The lower bound shows the probe waited instead of failing at once; the upper bound shows it
    // gave up by its own limit.
    QVERIFY2(elapsed >= 2500 && elapsed < 4500, qPrintable(QString::number(elapsed)));
}

VENDIMO_TEST_MAIN(ConnectivityServiceTest, QCoreApplication)
#include "connectivity_service_test.moc"
