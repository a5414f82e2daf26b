/*
 * Builds the Portuguese code e-mail: validityText renders how long the code lasts and codeMessage
 * assembles the subject and plain-text body.
 */
#include "mail/code_message.h"

namespace vendimo::mail {

std::string validityText(std::chrono::seconds validity)
{
    const auto seconds = validity.count();
    // Whole minutes only: 600 s gives "10 minutos" and 60 s "1 minuto", while 90 s is no multiple
    // of 60 and gives "90 segundos"; 0 gives "0 segundos".
    if (seconds >= 60 && seconds % 60 == 0) {
        const auto minutes = seconds / 60;
        return std::to_string(minutes) + (minutes == 1 ? " minuto" : " minutos");
    }
    return std::to_string(seconds) + (seconds == 1 ? " segundo" : " segundos");
}

Message codeMessage(std::string from, std::string to, std::string_view code, CodePurpose purpose,
                    std::chrono::seconds validity, const std::optional<std::string> &link)
{
    std::string reason;
    // No default branch: a purpose outside the three leaves the reason empty.
    switch (purpose) {
    case CodePurpose::SignIn: reason = "Use este código para entrar no Vendimo."; break;
    case CodePurpose::SignUp: reason = "Use este código para confirmar a sua conta no Vendimo."; break;
    case CodePurpose::Recovery: reason = "Use este código para recuperar o acesso à sua conta no Vendimo."; break;
    }
    std::string body = "Olá,\n\n";
    body += reason + "\n\n";
    body += "Seu código de acesso ao Vendimo: " + std::string(code) + "\n\n";
    body += "O código vale por " + validityText(validity) + " e só pode ser usado uma vez.\n";
    if (link) {
        body += "\nSe preferir, abra este endereço no navegador:\n" + *link + "\n";
    }
    body += "\nSe você não pediu este código, ignore este e-mail: ninguém entra na sua conta sem ele.\n";
    body += "\nEquipe Vendimo\n";
    // The code also goes into the subject, so it can be read without opening the message.
    return Message{std::move(from), std::move(to), "Código de acesso ao Vendimo: " + std::string(code),
                   std::move(body)};
}

} // namespace vendimo::mail
