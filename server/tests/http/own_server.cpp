/*
 * Runs a private server process for a test and stops it afterwards. The constructor picks a free
 * loopback port and builds the child's environment from the shared backend's database URL and
 * secret, the test's subdirectories and its settings. It then forks and execs the binary with
 * "serve", sending its output to server.log, and polls /health until it answers 200 or 20 seconds
 * pass. The destructor sends SIGTERM, reaps the child and deletes the temporary directory; log()
 * reads the log file back.
 */
#include "own_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

#include "http_client.h"
#include "test_backend.h"

namespace vendimo::test {

int connectLocal(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect");
    }
    return fd;
}

std::uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

ServerProcess::ServerProcess(const std::string &prefix, const ServerSettings &directories,
                             const ServerSettings &settings, std::optional<rlim_t> descriptorLimit)
{
    const auto &backend = TestBackend::get();
    m_port = freePort();
    m_dir = std::filesystem::temp_directory_path()
            / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(m_port));
    // Later assignments overwrite these keys: directories first, then settings. A test setting can
    // therefore replace even the database URL or listen address.
    std::map<std::string, std::string> env = {
        {"VENDIMO_DB_URL", backend.dbUrl},
        {"VENDIMO_JWT_SECRET", backend.jwtSecret},
        {"VENDIMO_LISTEN", "127.0.0.1:" + std::to_string(m_port)},
    };
    for (const auto &[name, subdirectory] : directories) {
        std::filesystem::create_directories(m_dir / subdirectory);
        env[name] = (m_dir / subdirectory).string();
    }
    for (const auto &[name, value] : settings) {
        env[name] = value;
    }
    m_url = "http://127.0.0.1:" + std::to_string(m_port);

    // Everything the child needs is built before fork: after it, only system calls.
    std::vector<std::string> entries;
    for (const auto &[name, value] : env) {
        entries.push_back(name + "=" + value);
    }
    // envp points into the buffers of entries, and argv into bin and serve. All of them live until
    // the constructor returns, so they are still valid when the child calls execve.
    std::vector<char *> envp;
    for (auto &entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::filesystem::create_directories(m_dir);
    const std::string log = (m_dir / "server.log").string();
    std::string bin = backend.serverBin;
    std::string serve = "serve";
    char *argv[] = {bin.data(), serve.data(), nullptr};
    m_pid = ::fork();
    if (m_pid == 0) {
        // The file limit is set in the child before exec, so only the server inherits it.
        if (descriptorLimit) {
            const rlimit limit{*descriptorLimit, *descriptorLimit};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        // Standard output and error both go to the truncated log file. Exit code 127 marks an exec
        // that failed.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve(bin.c_str(), argv, envp.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Connection errors are expected while the server is still starting, so they are swallowed and
    // the check is retried every 50 ms.
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            if (httpRequest("GET", m_url + "/health").status == 200) {
                return;
            }
        } catch (const std::exception &) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("own server did not start; see " + log);
}

ServerProcess::~ServerProcess()
{
    // Signals only a real child id; waitpid then reaps it, so no zombie remains.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    // Uses the error_code overload so that a failed removal cannot throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string ServerProcess::log() const
{
    std::ifstream in(m_dir / "server.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace vendimo::test
