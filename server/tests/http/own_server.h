// A vendimo-server process a test starts itself, for settings the shared test server cannot have.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

// Not needed here, but the tests that include this header talk to their servers over raw
// sockets and threads and rely on these coming with it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "http_client.h"
#include "test_backend.h"

namespace vendimo::test {

std::uint16_t freePort();

// A socket connected to 127.0.0.1:port; throws when nothing listens there.
int connectLocal(std::uint16_t port);

using ServerSettings = std::map<std::string, std::string>;

// vendimo-server on a free port against the shared database and secret, with a temporary
// directory of its own (its log, and the subdirectories its settings point at), stopped by its
// process id and its directory removed when the test ends.
class ServerProcess
{
public:
    // `directories` maps a setting to a subdirectory of the server's own directory, created
    // before the start; `settings` come last so that a test can override any of them.
    // `descriptorLimit`, when given, is the child's soft and hard limit of open files.
    ServerProcess(const std::string &prefix, const ServerSettings &directories,
                  const ServerSettings &settings, std::optional<rlim_t> descriptorLimit = std::nullopt);
    ~ServerProcess();

    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    const std::string &url() const { return m_url; }
    std::uint16_t port() const { return m_port; }
    std::filesystem::path dir() const { return m_dir; }
    std::string log() const;

private:
    std::filesystem::path m_dir;
    std::string m_url;
    std::uint16_t m_port = 0;
    pid_t m_pid = -1;
};

} // namespace vendimo::test
