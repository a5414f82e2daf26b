// What the /auth/v1 tests share: requests with keys, codes read from the outbox, and servers of
// their own for settings the shared test server cannot have (short expiry, low limits, SMTP).
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "http_client.h"
#include "test_backend.h"

namespace vendimo::test::auth {

inline std::string uniqueEmail(const std::string &prefix)
{
    static std::mt19937_64 random(std::random_device{}());
    std::ostringstream out;
    out << prefix << "." << std::hex << random() << "@example.com";
    return out.str();
}

// A server the test talks to: the shared one, or one of its own.
struct Target
{
    std::string url;
    std::string outbox;
};

inline Target shared()
{
    return Target{TestBackend::get().url, TestBackend::get().outbox};
}

inline Headers keyHeaders(const std::string &bearer = {})
{
    Headers headers{{"apikey", TestBackend::get().anonKey}, {"Content-Type", "application/json;charset=UTF-8"}};
    if (!bearer.empty()) {
        headers.emplace_back("Authorization", "Bearer " + bearer);
    }
    return headers;
}

inline HttpResponse authCall(const Target &target, const std::string &method, const std::string &path,
                             const nlohmann::json &body = nullptr, const std::string &bearer = {})
{
    return httpRequest(method, target.url + "/auth/v1" + path, keyHeaders(bearer),
                       body.is_null() ? std::string() : body.dump());
}

// The newest message in the outbox addressed to `email`, or "" when none arrived.
inline std::string newestMail(const Target &target, const std::string &email)
{
    namespace fs = std::filesystem;
    std::string newestName, newestText;
    if (!fs::exists(target.outbox)) {
        return {};
    }
    for (const auto &entry : fs::directory_iterator(target.outbox)) {
        const auto name = entry.path().filename().string();
        if (entry.path().extension() != ".eml" || name <= newestName) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("\r\nTo: " + email + "\r\n") != std::string::npos) {
            newestName = name;
            newestText = std::move(text);
        }
    }
    return newestText;
}

inline int mailCount(const Target &target, const std::string &email)
{
    namespace fs = std::filesystem;
    int count = 0;
    if (!fs::exists(target.outbox)) return 0;
    for (const auto &entry : fs::directory_iterator(target.outbox)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("\r\nTo: " + email + "\r\n") != std::string::npos) ++count;
    }
    return count;
}

// The 6-digit code of the newest message to `email`.
inline std::string newestCode(const Target &target, const std::string &email)
{
    static const std::regex line("Seu código de acesso ao Vendimo: ([0-9]{6})\r\n");
    const auto text = newestMail(target, email);
    std::smatch match;
    if (!std::regex_search(text, match, line)) {
        throw std::runtime_error("no code e-mail for " + email);
    }
    return match[1];
}

inline HttpResponse requestCode(const Target &target, const std::string &email, const nlohmann::json &extra = {})
{
    nlohmann::json body = {{"email", email}, {"create_user", true}, {"data", nlohmann::json::object()}};
    if (extra.is_object()) body.update(extra);
    return authCall(target, "POST", "/otp", body);
}

inline HttpResponse verifyCode(const Target &target, const std::string &email, const std::string &code,
                               const std::string &type = "email")
{
    return authCall(target, "POST", "/verify", {{"email", email}, {"token", code}, {"type", type}});
}

// Signs up by code (the program's way) and returns the session object.
inline nlohmann::json signUpByCode(const Target &target, const std::string &email,
                                   const nlohmann::json &data = nlohmann::json::object())
{
    auto sent = requestCode(target, email, {{"data", data}});
    if (sent.status != 200) throw std::runtime_error("code request failed: " + sent.body);
    auto verified = verifyCode(target, email, newestCode(target, email));
    if (verified.status != 200) throw std::runtime_error("verification failed: " + verified.body);
    return verified.json();
}

inline HttpResponse signIn(const Target &target, const std::string &email, const std::string &password)
{
    return authCall(target, "POST", "/token?grant_type=password", {{"email", email}, {"password", password}});
}

inline HttpResponse refresh(const Target &target, const std::string &refreshToken)
{
    return authCall(target, "POST", "/token?grant_type=refresh_token", {{"refresh_token", refreshToken}});
}

// A confirmed user with a password, signed in: the session object.
inline nlohmann::json userWithPassword(const Target &target, const std::string &email, const std::string &password)
{
    auto session = signUpByCode(target, email);
    auto set = authCall(target, "PUT", "/user", {{"password", password}}, session["access_token"]);
    if (set.status != 200) throw std::runtime_error("setting the password failed: " + set.body);
    return session;
}

inline std::uint16_t freePort()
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

// vendimo-server started by the test on a free port, against the shared database and secret,
// with its own outbox and log, stopped (by its process id) when the test ends.
class OwnServer
{
public:
    explicit OwnServer(std::initializer_list<std::pair<const std::string, std::string>> settings)
    {
        const auto &backend = TestBackend::get();
        m_dir = std::filesystem::temp_directory_path() / ("vendimo-auth-" + std::to_string(::getpid()) + "-"
                                                          + std::to_string(freePort()));
        std::filesystem::create_directories(m_dir / "outbox");
        const auto port = freePort();
        std::map<std::string, std::string> env = {
            {"VENDIMO_DB_URL", backend.dbUrl},
            {"VENDIMO_JWT_SECRET", backend.jwtSecret},
            {"VENDIMO_LISTEN", "127.0.0.1:" + std::to_string(port)},
            {"VENDIMO_MAIL_OUTBOX", (m_dir / "outbox").string()},
            {"VENDIMO_LOG_LEVEL", "debug"},
            {"VENDIMO_IO_THREADS", "1"},
            {"VENDIMO_DB_POOL_SIZE", "4"},
        };
        for (const auto &[name, value] : settings) env[name] = value;
        m_target = Target{"http://127.0.0.1:" + std::to_string(port), (m_dir / "outbox").string()};

        // Everything the child needs is prepared before fork: after it, only system calls.
        std::vector<std::string> entries;
        for (const auto &[name, value] : env) entries.push_back(name + "=" + value);
        std::vector<char *> envp;
        for (auto &entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string log = (m_dir / "server.log").string();
        std::string bin = backend.serverBin;
        std::string serve = "serve";
        char *argv[] = {bin.data(), serve.data(), nullptr};
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execve(bin.c_str(), argv, envp.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            try {
                if (httpRequest("GET", m_target.url + "/health").status == 200) return;
            } catch (const std::exception &) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("own server did not start; see " + log);
    }

    ~OwnServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    const Target &target() const { return m_target; }
    std::string log() const
    {
        std::ifstream in(m_dir / "server.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_dir;
    Target m_target;
    pid_t m_pid = -1;
};

// The client's mapping of an authentication error message to its failure code: the first
// substring that matches, in the client's order.
inline std::string clientFailureCode(std::string message)
{
    for (auto &c : message) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<std::pair<std::vector<std::string>, std::string>> rules = {
        {{"invalid login credentials"}, "invalid_credentials"},
        {{"user not found", "no user found"}, "user_not_found"},
        {{"user already registered", "user already exists"}, "user_exists"},
        {{"email not confirmed"}, "email_not_confirmed"},
        {{"expired"}, "otp_expired"},
        {{"password"}, "invalid_password"},
        {{"invalid"}, "otp_invalid"},
        {{"rate limit", "security purposes"}, "rate_limit"},
    };
    for (const auto &[needles, code] : rules) {
        for (const auto &needle : needles) {
            if (message.find(needle) != std::string::npos) return code;
        }
    }
    return "auth_error";
}

} // namespace vendimo::test::auth
