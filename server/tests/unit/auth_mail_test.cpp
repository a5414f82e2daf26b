// Code e-mails: RFC 5322 text with MIME headers and RFC 2047 subjects, in Portuguese.
#include <gtest/gtest.h>

#include <sodium.h>

#include "mail/code_message.h"
#include "mail/message.h"

namespace {

using namespace vendimo::mail;

const auto kTime = std::chrono::system_clock::from_time_t(1'700'000'000); // 2023-11-14 22:13:20 UTC

// Decodes a header value made of RFC 2047 "B" words, folded or not.
std::string decodeWords(const std::string &value)
{
    std::string out;
    std::size_t start = 0;
    while ((start = value.find("=?UTF-8?B?", start)) != std::string::npos) {
        const auto end = value.find("?=", start + 10);
        const auto word = value.substr(start + 10, end - start - 10);
        std::string bytes(word.size(), '\0');
        std::size_t length = 0;
        sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(), word.data(), word.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
        out += bytes.substr(0, length);
        start = end + 2;
    }
    return out;
}

TEST(HeaderText, staysAsItIsWhenAsciiAndIsEncodedWithoutSplittingCharactersOtherwise)
{
    EXPECT_EQ(encodeHeaderText("Plain subject: 123456"), "Plain subject: 123456");
    const std::string subject = "Código de acesso ao Vendimo: 123456 — ação, informação e atenção já";
    const auto encoded = encodeHeaderText(subject);
    EXPECT_EQ(decodeWords(encoded), subject);
    std::size_t lineStart = 0;
    while (lineStart < encoded.size()) {
        auto lineEnd = encoded.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = encoded.size();
        EXPECT_LE(lineEnd - lineStart, 76u) << "an encoded word is at most 75 characters";
        lineStart = lineEnd + 2;
    }
    // Each word decodes on its own to valid UTF-8: no character was cut in two.
    std::size_t start = 0;
    while ((start = encoded.find("=?UTF-8?B?", start)) != std::string::npos) {
        const auto end = encoded.find("?=", start) + 2;
        const auto part = decodeWords(encoded.substr(start, end - start));
        EXPECT_FALSE(part.empty());
        EXPECT_NE(static_cast<unsigned char>(part.front()) & 0xC0, 0x80u);
        start = end;
    }
}

TEST(RenderedMessage, hasMimeHeadersCrlfLinesAndAnEncodedSubject)
{
    const Message message{"Vendimo <nao-responda@vendimo.example>", "ana@example.com", "Código: 123456",
                          "Olá,\nSeu código de acesso ao Vendimo: 123456\n"};
    const auto text = render(message, kTime, "abc123");
    const auto separator = text.find("\r\n\r\n");
    ASSERT_NE(separator, std::string::npos);
    const auto headers = text.substr(0, separator + 2);
    EXPECT_NE(headers.find("From: Vendimo <nao-responda@vendimo.example>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nTo: ana@example.com\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nDate: Tue, 14 Nov 2023 22:13:20 +0000\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nMessage-ID: <abc123@vendimo.example>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nMIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nContent-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nContent-Transfer-Encoding: 8bit\r\n"), std::string::npos);
    const auto subjectStart = headers.find("\r\nSubject: ") + 11;
    EXPECT_EQ(decodeWords(headers.substr(subjectStart, headers.find("\r\n", subjectStart) - subjectStart)),
              "Código: 123456");
    EXPECT_EQ(text.substr(separator + 4), "Olá,\r\nSeu código de acesso ao Vendimo: 123456\r\n");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_EQ(text[i - 1], '\r') << "bare LF at " << i;
        }
    }
}

TEST(RenderedMessage, refusesHeaderValuesThatWouldAddHeaders)
{
    const Message base{"Vendimo <a@b.example>", "ana@example.com", "Assunto", "corpo"};
    for (auto field : {&Message::to, &Message::subject, &Message::from}) {
        Message message = base;
        message.*field += "\r\nBcc: everyone@example.com";
        EXPECT_THROW(render(message, kTime, "x"), std::invalid_argument);
    }
}

TEST(Mailboxes, yieldTheirAddress)
{
    EXPECT_EQ(addressOf("Vendimo <nao-responda@vendimo.example>"), "nao-responda@vendimo.example");
    EXPECT_EQ(addressOf("nao-responda@vendimo.example"), "nao-responda@vendimo.example");
    const Message message{"Lojas Ação <loja@vendimo.example>", "ana@example.com", "x", "y"};
    const auto text = render(message, kTime, "id");
    EXPECT_EQ(text.rfind("From: =?UTF-8?B?", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find(" <loja@vendimo.example>\r\n"), std::string::npos);
}

TEST(CodeMessage, carriesTheCodeInSubjectAndOnItsOwnLine)
{
    struct Case
    {
        CodePurpose purpose;
        std::optional<std::string> link;
    };
    for (const auto &c : std::vector<Case>{{CodePurpose::SignIn, std::nullopt},
                                           {CodePurpose::SignUp, std::nullopt},
                                           {CodePurpose::Recovery, std::string("https://api.example/auth/v1/verify?token=t")}}) {
        const auto message = codeMessage("Vendimo <a@b.example>", "ana@example.com", "042917", c.purpose,
                                         std::chrono::seconds(600), c.link);
        EXPECT_EQ(message.subject, "Código de acesso ao Vendimo: 042917");
        EXPECT_NE(message.body.find("\nSeu código de acesso ao Vendimo: 042917\n"), std::string::npos);
        EXPECT_NE(message.body.find("10 minutos"), std::string::npos);
        EXPECT_EQ(message.body.find("verify?token") != std::string::npos, c.link.has_value());
    }
}

TEST(CodeMessage, statesTheValidityInWords)
{
    EXPECT_EQ(validityText(std::chrono::seconds(600)), "10 minutos");
    EXPECT_EQ(validityText(std::chrono::seconds(60)), "1 minuto");
    EXPECT_EQ(validityText(std::chrono::seconds(90)), "90 segundos");
    EXPECT_EQ(validityText(std::chrono::seconds(1)), "1 segundo");
}

} // namespace
