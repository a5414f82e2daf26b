#pragma once

#include <exception>
#include <string>

namespace vendimo::auth {

// An authentication error that reaches the caller as errors::authBody with this status, code and
// message. Handlers throw it; the auth routes turn it into the response.
class Failure : public std::exception
{
public:
    Failure(int status, std::string code, std::string message)
        : m_status(status)
        , m_code(std::move(code))
        , m_message(std::move(message))
    {}

    int status() const { return m_status; }
    const std::string &code() const { return m_code; }
    const std::string &message() const { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    int m_status;
    std::string m_code;
    std::string m_message;
};

// The failures callers see. The English messages are chosen so that the client's substring
// mapping (checked in this order: "invalid login credentials", "user not found", "user already
// registered", "email not confirmed", "expired", "password", "invalid", "rate limit") picks the
// right Portuguese text; built here, outside coroutines, where GCC 12 mishandles literals.
namespace failures {
Failure invalidCredentials();
Failure userNotFound();
Failure userAlreadyExists();
Failure emailNotConfirmed();
Failure userBanned();
Failure weakPassword();
Failure otpExpired();
Failure otpInvalid();
Failure requestRateLimit();
Failure emailRateLimit();
Failure codeIntervalLimit(long long seconds);
// The daily budgets of an e-mail address or a client (codes sent, wrong codes), and the hourly one
// of wrong passwords.
Failure dailyCodeLimit();
Failure wrongCodeLimit();
Failure wrongPasswordLimit();
Failure invalidEmail();
Failure badJson();
Failure validation(std::string message);
Failure noApiKey();
Failure badApiKey();
Failure noAuthorization();
Failure badJwt(std::string message);
Failure sessionNotFound();
Failure refreshTokenNotFound();
Failure refreshTokenAlreadyUsed();
Failure flowStateNotFound();
Failure flowStateExpired();
Failure badCodeVerifier();
Failure mailFailed();
Failure unexpected();
Failure notFound();
} // namespace failures

} // namespace vendimo::auth
