/*
 * Helpers the auth tests use to call /auth/v1 with the anonymous key, read one-time codes from the
 * .eml files a server writes to its outbox directory, and build accounts by code or by password. A
 * Target pairs a base URL with its outbox, so every helper works the same against the shared
 * backend or an OwnServer. signUpByCode chains requestCode, newestCode and verifyCode, and
 * userWithPassword adds a PUT /user on top; both throw when a step does not answer 200.
 * clientFailureCode turns an error message into a failure code by ordered substring rules.
 */
#include "auth_test_support.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "test_backend.h"

namespace vendimo::test::auth {

namespace {

// Starts from debug logging, one IO thread and a pool of four database connections. Each passed
// setting overrides the default of the same name, and settings with new names are added.
ServerSettings withDefaults(std::initializer_list<std::pair<const std::string, std::string>> settings)
{
    ServerSettings all = {
        {"VENDIMO_LOG_LEVEL", "debug"}, {"VENDIMO_IO_THREADS", "1"}, {"VENDIMO_DB_POOL_SIZE", "4"}};
    for (const auto &[name, value] : settings) all[name] = value;
    return all;
}

} // namespace

std::string uniqueEmail(const std::string &prefix)
{
    // One generator per process, seeded from random_device, so addresses differ across calls and
    // runs. The address is the prefix, a dot, a 64-bit draw in hex and @example.com.
    static std::mt19937_64 random(std::random_device{}());
    std::ostringstream out;
    out << prefix << "." << std::hex << random() << "@example.com";
    return out.str();
}

Target shared()
{
    return Target{TestBackend::get().url, TestBackend::get().outbox};
}

Headers keyHeaders(const std::string &bearer)
{
    Headers headers{{"apikey", TestBackend::get().anonKey}, {"Content-Type", "application/json;charset=UTF-8"}};
    // An empty bearer sends only apikey and Content-Type, for calls made without a session.
    if (!bearer.empty()) {
        headers.emplace_back("Authorization", "Bearer " + bearer);
    }
    return headers;
}

HttpResponse authCall(const Target &target, const std::string &method, const std::string &path,
                      const nlohmann::json &body, const std::string &bearer)
{
    // The default null body sends an empty string instead of the text "null".
    return httpRequest(method, target.url + "/auth/v1" + path, keyHeaders(bearer),
                       body.is_null() ? std::string() : body.dump());
}

std::string newestMail(const Target &target, const std::string &email)
{
    namespace fs = std::filesystem;
    std::string newestName, newestText;
    if (!fs::exists(target.outbox)) {
        return {};
    }
    // The result is the matching file whose name sorts last as a string.
    for (const auto &entry : fs::directory_iterator(target.outbox)) {
        const auto name = entry.path().filename().string();
        // Skips any file that is not .eml, and any file whose name does not sort after the best
        // match so far, without reading it.
        if (entry.path().extension() != ".eml" || name <= newestName) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The match needs the whole To header line with CRLF on both sides, so an address that is
        // a prefix of another does not match it.
        if (text.find("\r\nTo: " + email + "\r\n") != std::string::npos) {
            newestName = name;
            newestText = std::move(text);
        }
    }
    return newestText;
}

// Unlike newestMail, this counts every file in the outbox whatever its extension.
int mailCount(const Target &target, const std::string &email)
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

std::string newestCode(const Target &target, const std::string &email)
{
    // Static, so the pattern is compiled once. The code is six digits after the fixed line text,
    // followed by CRLF.
    static const std::regex line("Seu código de acesso ao Vendimo: ([0-9]{6})\r\n");
    const auto text = newestMail(target, email);
    std::smatch match;
    // When no mail arrived, newestMail returns "", which fails the search and throws.
    if (!std::regex_search(text, match, line)) {
        throw std::runtime_error("no code e-mail for " + email);
    }
    return match[1];
}

HttpResponse requestCode(const Target &target, const std::string &email, const nlohmann::json &extra)
{
    // Defaults to create_user: true and empty data. update replaces top-level keys, so an extra
    // data key replaces data whole, and an extra that is not an object is ignored.
    nlohmann::json body = {{"email", email}, {"create_user", true}, {"data", nlohmann::json::object()}};
    if (extra.is_object()) body.update(extra);
    return authCall(target, "POST", "/otp", body);
}

HttpResponse verifyCode(const Target &target, const std::string &email, const std::string &code,
                        const std::string &type)
{
    return authCall(target, "POST", "/verify", {{"email", email}, {"token", code}, {"type", type}});
}

nlohmann::json signUpByCode(const Target &target, const std::string &email, const nlohmann::json &data)
{
    auto sent = requestCode(target, email, {{"data", data}});
    if (sent.status != 200) throw std::runtime_error("code request failed: " + sent.body);
    auto verified = verifyCode(target, email, newestCode(target, email));
    if (verified.status != 200) throw std::runtime_error("verification failed: " + verified.body);
    return verified.json();
}

HttpResponse signIn(const Target &target, const std::string &email, const std::string &password)
{
    return authCall(target, "POST", "/token?grant_type=password", {{"email", email}, {"password", password}});
}

HttpResponse refresh(const Target &target, const std::string &refreshToken)
{
    return authCall(target, "POST", "/token?grant_type=refresh_token", {{"refresh_token", refreshToken}});
}

nlohmann::json userWithPassword(const Target &target, const std::string &email, const std::string &password)
{
    auto session = signUpByCode(target, email);
    // The password is set with the code session's token, and that same session is returned as the
    // signed-in one.
    auto set = authCall(target, "PUT", "/user", {{"password", password}}, session["access_token"]);
    if (set.status != 200) throw std::runtime_error("setting the password failed: " + set.body);
    return session;
}

// The process is given an outbox named "outbox", and the target points at that directory under the
// process's own dir, so the mail helpers read only this server's mail.
OwnServer::OwnServer(std::initializer_list<std::pair<const std::string, std::string>> settings)
    : m_process("vendimo-auth", {{"VENDIMO_MAIL_OUTBOX", "outbox"}}, withDefaults(settings)),
      m_target{m_process.url(), (m_process.dir() / "outbox").string()}
{
}

// Lowercases its copy of the message, then tries the rules in order and returns the first
// substring hit. So "token has expired or is invalid" gives otp_expired before the generic
// "invalid", and "invalid login credentials" maps to invalid_credentials before "invalid" is
// tried.
std::string clientFailureCode(std::string message)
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
    // A message that matches no rule, including an empty one, falls back to auth_error.
    return "auth_error";
}

} // namespace vendimo::test::auth
