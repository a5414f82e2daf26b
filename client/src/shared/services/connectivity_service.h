#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

// Tells whether the backend can be reached at all, by opening a TCP connection to it.
class ConnectivityService
{
public:
    // Probes the configured backend address. Never throws.
    static QCoro::Task<bool> hasInternet();
    // True without probing when the address has no host.
    static QCoro::Task<bool> hasInternet(QString address,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // The port the backend listens on: the address's own, else 443 for https and 80 for http.
    static quint16 probePort(const QUrl &url);
};
