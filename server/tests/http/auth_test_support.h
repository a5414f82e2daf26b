// What the /auth/v1 tests share: requests with keys, codes read from the outbox, and servers of
// their own for settings the shared test server cannot have (short expiry, low limits, SMTP).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "http_client.h"
#include "own_server.h"

// Not needed by the declarations; the tests that include this header rely on them coming with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "test_backend.h"

namespace vendimo::test::auth {

std::string uniqueEmail(const std::string &prefix);

// A server the test talks to: the shared one, or one of its own.
struct Target
{
    std::string url;
    std::string outbox;
};

Target shared();

Headers keyHeaders(const std::string &bearer = {});

HttpResponse authCall(const Target &target, const std::string &method, const std::string &path,
                      const nlohmann::json &body = nullptr, const std::string &bearer = {});

// The newest message in the outbox addressed to `email`, or "" when none arrived.
std::string newestMail(const Target &target, const std::string &email);

int mailCount(const Target &target, const std::string &email);

// The 6-digit code of the newest message to `email`.
std::string newestCode(const Target &target, const std::string &email);

HttpResponse requestCode(const Target &target, const std::string &email, const nlohmann::json &extra = {});

HttpResponse verifyCode(const Target &target, const std::string &email, const std::string &code,
                        const std::string &type = "email");

// Signs up by code (the program's way) and returns the session object.
nlohmann::json signUpByCode(const Target &target, const std::string &email,
                            const nlohmann::json &data = nlohmann::json::object());

HttpResponse signIn(const Target &target, const std::string &email, const std::string &password);

HttpResponse refresh(const Target &target, const std::string &refreshToken);

// A confirmed user with a password, signed in: the session object.
nlohmann::json userWithPassword(const Target &target, const std::string &email, const std::string &password);

// vendimo-server started by the test, with its own outbox and log.
class OwnServer
{
public:
    explicit OwnServer(std::initializer_list<std::pair<const std::string, std::string>> settings);

    const Target &target() const { return m_target; }
    std::string log() const { return m_process.log(); }

private:
    ServerProcess m_process;
    Target m_target;
};

// The client's mapping of an authentication error message to its failure code: the first
// substring that matches, in the client's order.
std::string clientFailureCode(std::string message);

} // namespace vendimo::test::auth
