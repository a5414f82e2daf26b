/*
 * Checks reachability by opening a TCP connection to the backend's host and port. A successful
 * connection, a socket error and a timer race each other, and the first one settles the race. The
 * answer is whether the socket ended up connected.
 */
#include "shared/services/connectivity_service.h"

#include "app/config/app_environment_config.h"
#include "shared/services/load_guard.h"

#include <QTcpSocket>
#include <QTimer>

QCoro::Task<bool> ConnectivityService::hasInternet()
{
    co_return co_await hasInternet(AppEnvironmentConfig::supabaseUrl());
}

quint16 ConnectivityService::probePort(const QUrl &url)
{
    if (url.port() > 0)
        return static_cast<quint16>(url.port());
    return url.scheme() == QLatin1String("http") ? 80 : 443;
}

QCoro::Task<bool> ConnectivityService::hasInternet(QString address,
                                                   std::chrono::milliseconds timeout)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        co_return true;

    // The backend's own port: a fixed 443 would call a backend on any other port unreachable.
    QTcpSocket socket;
    LoadRace race;
    QObject::connect(&socket, &QTcpSocket::connected, &race, &LoadRace::settle);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &race, [&race] { race.settle(); });
    QTimer::singleShot(timeout, &race, &LoadRace::settle);
    socket.connectToHost(url.host(), probePort(url));
    // The race may already be settled at this point, and waiting for its signal then would wait
    // for one that has already fired.
    if (!race.isSettled())
        co_await qCoro(&race, &LoadRace::settled);
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    co_return connected;
}
