#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "mail/message.h"

namespace vendimo::mail {

enum class CodePurpose { SignIn, SignUp, Recovery };

// The Portuguese e-mail that carries a 6-digit code (in the subject and on a line of its own),
// its validity and, when given, the link that signs in from a browser.
Message codeMessage(std::string from, std::string to, std::string_view code, CodePurpose purpose,
                    std::chrono::seconds validity, const std::optional<std::string> &link);

// "10 minutos", "1 minuto", "45 segundos".
std::string validityText(std::chrono::seconds validity);

} // namespace vendimo::mail
