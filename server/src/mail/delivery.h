#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "config/settings.h"
#include "mail/message.h"

namespace vendimo::mail {

// Delivers messages: to an SMTP server through libcurl when one is configured, otherwise as one
// .eml file per message in an outbox directory (development and tests). Delivery blocks, so it
// runs off the I/O threads.
class Mailer
{
public:
    struct Config
    {
        std::string smtpUrl;
        std::string smtpUser;
        std::string smtpPassword;
        std::string outbox;
        std::chrono::seconds connectTimeout{10};
        std::chrono::seconds timeout{30};
    };

    explicit Mailer(Config config);
    static Config configFrom(const config::Settings &settings);

    // Sends the message. On failure returns why, in words safe to log (no credentials, no content).
    std::optional<std::string> deliver(const Message &message) const;

private:
    std::optional<std::string> sendSmtp(const Message &message, const std::string &text) const;
    std::optional<std::string> writeToOutbox(const std::string &text,
                                             std::chrono::system_clock::time_point now,
                                             const std::string &uniquePart) const;

    Config m_config;
};

} // namespace vendimo::mail
