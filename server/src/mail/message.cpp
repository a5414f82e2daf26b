/*
 * Builds the plain-text wire form of an e-mail. render checks each header value for control
 * characters, then writes the headers and the CRLF-normalised body. A non-ASCII subject or sender
 * name goes through encodeHeaderText, which cuts the UTF-8 text into RFC 2047 words of at most
 * kWordBytes bytes and never splits a character. addressOf picks the address out of the sender's
 * mailbox to give the Message-ID its domain, and rfc5322Date formats the Date header in UTC.
 */
#include "mail/message.h"

#include <ctime>
#include <stdexcept>

#include <sodium.h>

namespace vendimo::mail {
namespace {

// An encoded word may be 75 characters long: 12 of them frame it, leaving 63 for base64, which
// holds 45 bytes (a multiple of 3, so no padding inside a word).
constexpr std::size_t kWordBytes = 45;

// Any byte of 0x80 or above starts or continues a multi-byte UTF-8 character, so one such byte
// makes the text need encoding.
bool isAscii(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// UTF-8 continuation bytes have the bit pattern 10xxxxxx, so masking the top two bits and finding
// 0x80 means the byte is not the start of a character.
bool isContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The encoded length libsodium reports counts the terminating NUL, and the resize cuts at that
// NUL. For example, 45 bytes give a 61-byte buffer that ends as 60 base64 characters.
std::string base64(std::string_view bytes)
{
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char *>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.find('\0'));
    return out;
}

// Refuses CR and LF, which could start a new header, and also every other byte below 0x20 (tab
// included) and DEL. Bytes from 0x80 upward pass, because UTF-8 is allowed.
void requireHeaderValue(std::string_view name, std::string_view value)
{
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7F) {
            throw std::invalid_argument(std::string(name) + " holds a control character");
        }
    }
}

// The sender as a header value: a non-ASCII display name is encoded, the address kept as it is.
std::string fromHeader(std::string_view from)
{
    const auto open = from.rfind('<');
    if (open == std::string_view::npos || open == 0) {
        return std::string(from);
    }
    auto name = from.substr(0, open);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return encodeHeaderText(name) + " " + std::string(from.substr(open));
}

// Every CR is dropped and every LF becomes CRLF, so "a\r\nb" and "a\nb" both give "a\r\nb\r\n". A
// final CRLF is always added when missing, so an empty body becomes just "\r\n".
std::string bodyWithCrlf(std::string_view body)
{
    std::string out;
    out.reserve(body.size() + body.size() / 40 + 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') continue;
        if (body[i] == '\n') {
            out += "\r\n";
        } else {
            out += body[i];
        }
    }
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) {
        out += "\r\n";
    }
    return out;
}

} // namespace

// Each word holds at most kWordBytes input bytes. When the byte at the cut is a continuation byte,
// the cut moves back to that character's first byte. For example, if a two-byte character sits at
// bytes 44 and 45, the first word takes 44 bytes and the next word starts with that character.
std::string encodeHeaderText(std::string_view text)
{
    if (isAscii(text)) {
        return std::string(text);
    }
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + kWordBytes);
        // Never split a character between two words.
        while (end < text.size() && end > start && isContinuationByte(static_cast<unsigned char>(text[end]))) {
            --end;
        }
        if (!out.empty()) {
            // Words after the first are folded onto a continuation line: CRLF and then a space.
            out += "\r\n ";
        }
        out += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// Uses the text between the last '<' and the last '>' only when '>' comes after '<'. Otherwise the
// whole mailbox is returned, unchanged.
std::string addressOf(std::string_view mailbox)
{
    const auto open = mailbox.rfind('<');
    const auto close = mailbox.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        return std::string(mailbox.substr(open + 1, close - open - 1));
    }
    return std::string(mailbox);
}

std::string rfc5322Date(std::chrono::system_clock::time_point time)
{
    static constexpr const char *kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // gmtime_r gives UTC, which matches the fixed "+0000" offset. tm_year counts from 1900, while
    // tm_wday and tm_mon index the name tables from 0.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return buffer;
}

std::string render(const Message &message, std::chrono::system_clock::time_point now,
                   std::string_view uniquePart)
{
    // All four values are checked before anything is built, so an invalid value throws and no
    // partial text is produced.
    requireHeaderValue("From", message.from);
    requireHeaderValue("To", message.to);
    requireHeaderValue("Subject", message.subject);
    requireHeaderValue("Message-ID", uniquePart);
    const auto sender = addressOf(message.from);
    const auto at = sender.rfind('@');
    // The Message-ID domain is everything after the last '@' of the sender's address; a sender
    // without '@' gets "localhost".
    const std::string domain = at == std::string::npos ? "localhost" : sender.substr(at + 1);

    std::string out;
    out += "From: " + fromHeader(message.from) + "\r\n";
    out += "To: " + message.to + "\r\n";
    out += "Subject: " + encodeHeaderText(message.subject) + "\r\n";
    out += "Date: " + rfc5322Date(now) + "\r\n";
    out += "Message-ID: <" + std::string(uniquePart) + "@" + domain + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n";
    // The empty line ends the headers; the body starts after it.
    out += "\r\n";
    out += bodyWithCrlf(message.body);
    return out;
}

} // namespace vendimo::mail
