/*
 * Delivers e-mail messages either over SMTP through libcurl or as files in an outbox directory.
 * Mailer::deliver renders the message with a timestamp and a random tag, then picks SMTP when
 * smtpUrl is set, else the outbox when it is set, else fails. Each path returns std::nullopt on
 * success and an error text otherwise. The constructor sets up libcurl and libsodium once per
 * process, which deliveries rely on.
 */
#include "mail/delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include <curl/curl.h>
#include <sodium.h>

namespace vendimo::mail {
namespace {

std::string randomHex(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex writes a terminating NUL, hence the extra byte that pop_back then drops: 12
    // bytes give 24 hex digits.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

// "20240131T235959.123Z": file names sort by time.
std::string fileTime(std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

struct Upload
{
    // Held by reference, so the text must outlive the transfer; sendSmtp keeps both on its stack
    // for the whole perform.
    const std::string &text;
    std::size_t offset = 0;
};

std::size_t readUpload(char *buffer, std::size_t size, std::size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    // Copies as much as curl's buffer takes; once offset reaches the end n is 0, which tells curl
    // the upload is over.
    const std::size_t n = std::min(size * count, upload->text.size() - upload->offset);
    std::memcpy(buffer, upload->text.data() + upload->offset, n);
    upload->offset += n;
    return n;
}

bool writeAll(int fd, const std::string &text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const auto n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            // A call interrupted by a signal is retried, and a short write simply loops for the
            // rest.
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Mailer::Mailer(Config config)
    : m_config(std::move(config))
{
    // libcurl's global set-up is not thread-safe: do it once, before any delivery.
    static std::once_flag once;
    // call_once runs this once per process; if sodium_init throws, the flag stays unset and the
    // next Mailer tries again.
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // randomHex relies on libsodium being initialised before randombytes_buf is used.
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not be initialised");
        }
    });
}

Mailer::Config Mailer::configFrom(const config::Settings &settings)
{
    Config config;
    config.smtpUrl = settings.smtpUrl;
    config.smtpUser = settings.smtpUser;
    config.smtpPassword = settings.smtpPassword;
    config.outbox = settings.mailOutbox;
    // Only the SMTP and outbox fields come from settings; the timeouts keep the values a default
    // Config has.
    return config;
}

std::optional<std::string> Mailer::deliver(const Message &message) const
{
    const auto now = std::chrono::system_clock::now();
    // The same time and tag go into the rendered text and, for the outbox, into the file name.
    const auto uniquePart = randomHex(12);
    std::string text;
    try {
        text = render(message, now, uniquePart);
    } catch (const std::invalid_argument &e) {
        // Only invalid_argument from render becomes an error text; any other exception reaches the
        // caller.
        return std::string("message refused: ") + e.what();
    }
    if (!m_config.smtpUrl.empty()) {
        // SMTP wins when both are configured; the outbox is then not written.
        return sendSmtp(message, text);
    }
    if (!m_config.outbox.empty()) {
        return writeToOutbox(text, now, uniquePart);
    }
    return std::string("no mail delivery configured (VENDIMO_SMTP_URL or VENDIMO_MAIL_OUTBOX)");
}

std::optional<std::string> Mailer::sendSmtp(const Message &message, const std::string &text) const
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return std::string("smtp: could not start libcurl");
    }
    const std::string from = "<" + addressOf(message.from) + ">";
    const std::string to = "<" + message.to + ">";
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, to.c_str()), &curl_slist_free_all);
    Upload upload{text};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, m_config.smtpUrl.c_str());
    // Limits the URL to smtp and smtps, so any other scheme fails the transfer.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (!m_config.smtpUser.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, m_config.smtpUser.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, m_config.smtpPassword.c_str());
    }
    // Credentials never travel in clear: with them STARTTLS is required, without it is tried.
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     static_cast<long>(m_config.smtpUser.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which matters when deliveries run on
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_config.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(m_config.timeout.count()));
    // On failure libcurl writes a detailed message here, preferred below over the generic
    // curl_easy_strerror text.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        return std::string("smtp: ") + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
    }
    return std::nullopt;
}

std::optional<std::string> Mailer::writeToOutbox(const std::string &text,
                                                 std::chrono::system_clock::time_point now,
                                                 const std::string &uniquePart) const
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(m_config.outbox, ec);
    // The tag's first 8 hex digits make two messages in the same millisecond unlikely to share a
    // name; O_EXCL below refuses a clash rather than overwriting.
    const std::string name = fileTime(now) + "-" + uniquePart.substr(0, 8) + ".eml";
    // Written under a hidden name, then renamed: a reader never sees half a message.
    const fs::path temporary = fs::path(m_config.outbox) / ("." + name + ".tmp");
    const fs::path final = fs::path(m_config.outbox) / name;
    // O_EXCL fails instead of reusing an existing file, and 0600 lets only this user read the
    // message.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::string("outbox: cannot create a file: ") + std::strerror(errno);
    }
    const bool ok = writeAll(fd, text);
    // errno is saved first because close may overwrite it.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::string("outbox: cannot write: ") + std::strerror(savedErrno);
    }
    // rename within one directory swaps the name in one step, so readers see the whole file or
    // none; on failure the temporary file is removed.
    if (::rename(temporary.c_str(), final.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        return std::string("outbox: cannot rename: ") + std::strerror(renameErrno);
    }
    return std::nullopt;
}

} // namespace vendimo::mail
