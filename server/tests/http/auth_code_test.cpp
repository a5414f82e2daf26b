// /auth/v1/otp, /recover and /verify: e-mail codes, their message, their limits and their failures.
#include "auth_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

// Just enough of an SMTP server for one message on loopback: it records the envelope and the data.
class FakeSmtpServer
{
public:
    // Binding port 0 on loopback lets the kernel choose a free port, which getsockname reads back.
    // The listener takes one connection, and the serving thread starts at once, so port() is ready
    // for the server under test right after construction.
    FakeSmtpServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serveOne(); });
    }
    // Shutting the listener down before closing it makes a blocked accept fail, so the join can
    // return even when no client ever connected.
    ~FakeSmtpServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable()) m_thread.join();
    }

    std::uint16_t port() const { return m_port; }
    // What the client said, after the session ended.
    std::string transcript()
    {
        // The join waits for QUIT, the client hanging up, or the receive timeout. It also orders
        // the serving thread's writes to m_transcript before this read.
        if (m_thread.joinable()) m_thread.join();
        return m_transcript;
    }

private:
    void serveOne()
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0) return;
        // A silent client ends the session after 10 seconds instead of hanging the test.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // An SMTP server speaks first, so the greeting precedes any read.
        reply(fd, "220 fake ESMTP\r\n");
        std::string pending;
        bool inData = false;
        char buffer[4096];
        for (;;) {
            const auto n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            // Every received byte is kept, commands and message alike, so tests search the
            // envelope and the text in one string.
            m_transcript.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            // Outside DATA the buffer splits at CRLF and 2 bytes are dropped. Inside DATA the
            // message ends at CRLF.CRLF and 5 bytes are dropped with it, so one loop handles both.
            while ((end = pending.find(inData ? "\r\n.\r\n" : "\r\n")) != std::string::npos) {
                const auto line = pending.substr(0, end);
                pending.erase(0, end + (inData ? 5 : 2));
                if (inData) {
                    inData = false;
                    reply(fd, "250 queued\r\n");
                } else if (line.rfind("EHLO", 0) == 0) {
                    // A multi-line EHLO reply that advertises 8BITMIME, so the client may send its
                    // 8-bit message body.
                    reply(fd, "250-fake\r\n250 8BITMIME\r\n");
                } else if (line == "DATA") {
                    inData = true;
                    reply(fd, "354 go on\r\n");
                } else if (line == "QUIT") {
                    reply(fd, "221 bye\r\n");
                    ::close(fd);
                    return;
                } else {
                    // Every other command, such as MAIL FROM and RCPT TO, is accepted as it comes.
                    reply(fd, "250 ok\r\n");
                }
            }
        }
        ::close(fd);
    }

    // With MSG_NOSIGNAL, writing to a client that hung up fails instead of raising SIGPIPE in the
    // test process.
    static void reply(int fd, const std::string &text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::string m_transcript;
};

// Counts every code row of the address, used or not. It shows codes that were removed after use,
// after too many tries or after a failed delivery. A count always returns one row, so the at() and
// value() calls find it.
int codeRows(const std::string &email)
{
    return std::stoi(sql("select count(*) from auth.one_time_codes c join auth.users u on u.id = c.user_id"
                         " where u.email = $1",
                         {email})
                         .at(0).at(0).value());
}

TEST(AuthCodes, signUpByCodeCreatesAConfirmedUserWithTheRequestMetadata)
{
    const auto email = uniqueEmail("signup");
    auto session = signUpByCode(shared(), email, {{"name", "Ana"}, {"new_account", true}});
    EXPECT_FALSE(session["access_token"].get<std::string>().empty());
    EXPECT_FALSE(session["refresh_token"].get<std::string>().empty());
    // The session must last longer than 90 seconds.
    EXPECT_GT(session["expires_in"].get<int>(), 90);
    EXPECT_EQ(session["user"]["email"], email);
    EXPECT_EQ(session["user"]["user_metadata"], (nlohmann::json{{"name", "Ana"}, {"new_account", true}}));
    EXPECT_FALSE(session["user"]["email_confirmed_at"].is_null());
    EXPECT_EQ(codeRows(email), 0) << "a used code is gone";
}

TEST(AuthCodes, emailAddressIsTrimmedAndLowerCased)
{
    const auto email = uniqueEmail("case");
    std::string shouted = "  " + email + " ";
    // Upper-casing and padding the address; newestCode looks up the plain form, so request and
    // verify must both normalise the address to it.
    for (auto &c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(requestCode(shared(), shouted).status, 200);
    auto verified = verifyCode(shared(), shouted, newestCode(shared(), email));
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(verified.json()["user"]["email"], email);
}

TEST(AuthCodes, dataIsIgnoredForAnExistingAccount)
{
    const auto email = uniqueEmail("existing");
    signUpByCode(shared(), email, {{"name", "Bia"}});
    // Someone else asks a code for the same address with flags of their own.
    ASSERT_EQ(requestCode(shared(), email, {{"data", {{"must_change_password", true}, {"new_account", true}}}}).status,
              200);
    auto metadata = sql("select raw_user_meta_data::text from auth.users where email = $1", {email}).at(0).at(0);
    EXPECT_EQ(nlohmann::json::parse(metadata.value()), (nlohmann::json{{"name", "Bia"}}));
}

TEST(AuthCodes, codeWorksOnceAndANewRequestLeavesThePreviousCodeAlive)
{
    // Anyone may ask a code for an address; that must not kill the one its owner is typing. Only
    // the newest two live, and a sign-in by either ends both.
    const auto email = uniqueEmail("once");
    std::vector<std::string> codes;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(requestCode(shared(), email).status, 200);
        codes.push_back(newestCode(shared(), email));
    }
    // Three requests leave two rows: each new code ends only the oldest beyond two.
    EXPECT_EQ(codeRows(email), 2);
    // Codes are random; the first is tested only when it differs from both live codes, since
    // otherwise it would match one of them.
    if (codes[0] != codes[1] && codes[0] != codes[2]) {
        EXPECT_EQ(verifyCode(shared(), email, codes[0]).status, 403) << "the third request ended the first code";
    }
    EXPECT_EQ(verifyCode(shared(), email, codes[1]).status, 200) << "the previous code still signs in";
    EXPECT_EQ(codeRows(email), 0);
    // After one sign-in both codes report otp_expired, not otp_invalid, because their rows are
    // gone.
    for (const auto &code : {codes[1], codes[2]}) {
        auto again = verifyCode(shared(), email, code);
        EXPECT_EQ(again.status, 403);
        EXPECT_EQ(again.json()["code"], "otp_expired");
    }
}

TEST(AuthCodes, fifthWrongTryKillsTheCode)
{
    const auto email = uniqueEmail("tries");
    ASSERT_EQ(requestCode(shared(), email).status, 200);
    const auto code = newestCode(shared(), email);
    // The guess is chosen to differ from the real code.
    const std::string wrong = code == "000000" ? "000001" : "000000";
    // All five tries report otp_invalid; the fifth also deletes the row, so the right code then
    // reports otp_expired.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        auto response = verifyCode(shared(), email, wrong);
        EXPECT_EQ(response.status, 403) << "attempt " << attempt;
        EXPECT_EQ(response.json()["code"], "otp_invalid") << "attempt " << attempt;
    }
    EXPECT_EQ(codeRows(email), 0);
    auto late = verifyCode(shared(), email, code);
    EXPECT_EQ(late.status, 403);
    EXPECT_EQ(late.json()["code"], "otp_expired");
}

TEST(AuthCodes, fourWrongTriesStillLeaveTheCodeUsable)
{
    const auto email = uniqueEmail("four");
    ASSERT_EQ(requestCode(shared(), email).status, 200);
    const auto code = newestCode(shared(), email);
    const std::string wrong = code == "999999" ? "999998" : "999999";
    // Four wrong tries are below the limit, so the right code still signs in.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        EXPECT_EQ(verifyCode(shared(), email, wrong).status, 403);
    }
    EXPECT_EQ(verifyCode(shared(), email, code).status, 200);
}

TEST(AuthCodes, unknownEmailWithoutAccountCreationSendsNothing)
{
    const auto email = uniqueEmail("nobody");
    for (const auto *path : {"/otp", "/recover"}) {
        // With create_user false, both endpoints refuse an unknown address with 422, and neither
        // sends mail nor creates a user.
        auto response = authCall(shared(), "POST", path, {{"email", email}, {"create_user", false}});
        EXPECT_EQ(response.status, 422) << path;
        EXPECT_EQ(response.json()["code"], "user_not_found") << path;
        EXPECT_EQ(response.json()["msg"], "User not found") << path;
    }
    EXPECT_EQ(mailCount(shared(), email), 0);
    EXPECT_TRUE(sql("select 1 from auth.users where email = $1", {email}).empty());
}

TEST(AuthCodes, recoveryCodeSignsTheUserIn)
{
    const auto email = uniqueEmail("recover");
    userWithPassword(shared(), email, "antiga123");
    ASSERT_EQ(authCall(shared(), "POST", "/recover", {{"email", email}}).status, 200);
    auto session = verifyCode(shared(), email, newestCode(shared(), email), "recovery");
    ASSERT_EQ(session.status, 200) << session.body;
    // The recovery session's access token is enough to set a new password, after which only the
    // new one signs in.
    auto changed = authCall(shared(), "PUT", "/user", {{"password", "nova12345"}}, session.json()["access_token"]);
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(signIn(shared(), email, "nova12345").status, 200);
    EXPECT_EQ(signIn(shared(), email, "antiga123").status, 400);
}

TEST(AuthCodes, messageIsPortugueseMimeWithTheCodeInSubjectAndBody)
{
    const auto email = uniqueEmail("mail");
    ASSERT_EQ(requestCode(shared(), email).status, 200);
    const auto text = newestMail(shared(), email);
    const auto code = newestCode(shared(), email);
    const auto headerEnd = text.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    // A leading CRLF lets each header be matched at a line start, the first one included.
    const auto headers = "\r\n" + text.substr(0, headerEnd + 2);
    for (const auto *name : {"From: ", "Date: ", "Message-ID: <", "MIME-Version: 1.0\r\n",
                             "Content-Type: text/plain; charset=UTF-8\r\n", "Subject: =?UTF-8?B?"}) {
        EXPECT_NE(headers.find(std::string("\r\n") + name), std::string::npos) << name;
    }
    // Headers are ASCII; the subject decodes to the Portuguese text with the code.
    for (unsigned char c : headers) EXPECT_LT(c, 0x80);
    EXPECT_NE(text.find("Seu código de acesso ao Vendimo: " + code + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << "every line ends in CRLF";
}

TEST(AuthCodes, expiredCodeIsRefusedAsExpired)
{
    // A one-second validity and a 1.5-second sleep make the code outlive its validity before it is
    // verified.
    OwnServer server({{"VENDIMO_CODE_VALIDITY_SECONDS", "1"}, {"VENDIMO_CODE_INTERVAL_SECONDS", "0"}});
    const auto email = uniqueEmail("expired");
    ASSERT_EQ(requestCode(server.target(), email).status, 200);
    const auto code = newestCode(server.target(), email);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto response = verifyCode(server.target(), email, code);
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(response.json()["code"], "otp_expired");
}

TEST(AuthCodes, deliversOverSmtpWithTheEnvelopeAndTheMessage)
{
    // The fake server starts first so its port can go into the URL; transcript() then blocks until
    // the session ends.
    FakeSmtpServer smtp;
    OwnServer server({{"VENDIMO_SMTP_URL", "smtp://127.0.0.1:" + std::to_string(smtp.port())},
                      {"VENDIMO_MAIL_FROM", "Vendimo <nao-responda@vendimo.test>"}});
    const auto email = uniqueEmail("smtp-ok");
    auto response = requestCode(server.target(), email);
    ASSERT_EQ(response.status, 200) << response.body;
    const auto transcript = smtp.transcript();
    EXPECT_NE(transcript.find("MAIL FROM:<nao-responda@vendimo.test>"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("RCPT TO:<" + email + ">"), std::string::npos) << transcript;
    std::smatch match;
    // The code is read from the delivered text and verified, so the message carried a working
    // code.
    ASSERT_TRUE(std::regex_search(transcript, match, std::regex("Seu código de acesso ao Vendimo: ([0-9]{6})\r\n")));
    EXPECT_EQ(verifyCode(server.target(), email, match[1]).status, 200);
    EXPECT_EQ(mailCount(server.target(), email), 0) << "nothing went to the outbox";
}

TEST(AuthCodes, failedDeliveryIsAnErrorAndLeavesNoValidCode)
{
    // Nothing listens on this port: the SMTP connection is refused.
    OwnServer server({{"VENDIMO_SMTP_URL", "smtp://127.0.0.1:" + std::to_string(freePort())},
                      {"VENDIMO_MAIL_FROM", "Vendimo <nao-responda@vendimo.test>"},
                      {"VENDIMO_CODE_INTERVAL_SECONDS", "60"}});
    const auto email = uniqueEmail("smtp");
    auto response = requestCode(server.target(), email);
    // A refused connection gives 500 unexpected_failure and leaves no code row behind.
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.json()["code"], "unexpected_failure");
    EXPECT_EQ(codeRows(email), 0);
    // The interval was released too: a retry is not refused as too early.
    auto retry = requestCode(server.target(), email);
    // With a 60-second interval, a 429 over_email_send_rate_limit here would mean the failed
    // attempt still counted; 500 shows a new delivery was tried.
    EXPECT_EQ(retry.status, 500) << retry.body;
}

TEST(AuthCodes, noDeliveryConfiguredIsAnError)
{
    // With the outbox setting empty the request fails with 500 and stores no code.
    OwnServer server({{"VENDIMO_MAIL_OUTBOX", ""}});
    const auto email = uniqueEmail("nomail");
    EXPECT_EQ(requestCode(server.target(), email).status, 500);
    EXPECT_EQ(codeRows(email), 0);
}

TEST(AuthRateLimits, secondCodeWithinTheIntervalIsRefusedByEveryServerProcess)
{
    OwnServer first({{"VENDIMO_CODE_INTERVAL_SECONDS", "60"}});
    OwnServer second({{"VENDIMO_CODE_INTERVAL_SECONDS", "60"}});
    const auto email = uniqueEmail("interval");
    ASSERT_EQ(requestCode(first.target(), email).status, 200);
    const auto code = newestCode(first.target(), email);
    // The second server never sent a code yet still refuses, so the interval is kept where both
    // processes see it.
    for (const auto *server : {&first, &second}) {
        auto refused = requestCode(server->target(), email);
        EXPECT_EQ(refused.status, 429);
        EXPECT_EQ(refused.json()["code"], "over_email_send_rate_limit");
        EXPECT_EQ(clientFailureCode(refused.json()["msg"]), "rate_limit");
    }
    EXPECT_EQ(mailCount(second.target(), email), 0);
    EXPECT_EQ(verifyCode(first.target(), email, code).status, 200) << "a refused request keeps the code";
}

TEST(AuthRateLimits, requestsPerAddressPerMinuteAreLimited)
{
    OwnServer server({{"VENDIMO_AUTH_REQUESTS_PER_MINUTE", "3"}});
    // Each sign-in uses a fresh address, so the fourth refusal counts the client's requests rather
    // than any one e-mail address.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(signIn(server.target(), uniqueEmail("limit"), "whatever1").status, 400);
    }
    auto refused = signIn(server.target(), uniqueEmail("limit"), "whatever1");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.json()["code"], "over_request_rate_limit");
    EXPECT_EQ(clientFailureCode(refused.json()["msg"]), "rate_limit");
}

TEST(AuthRateLimits, emailsPerAddressPerHourAreLimited)
{
    // The hourly e-mail limit spans different recipients: the third address is refused and
    // receives nothing.
    OwnServer server({{"VENDIMO_EMAILS_PER_HOUR", "2"}, {"VENDIMO_CODE_INTERVAL_SECONDS", "0"}});
    EXPECT_EQ(requestCode(server.target(), uniqueEmail("hour")).status, 200);
    EXPECT_EQ(requestCode(server.target(), uniqueEmail("hour")).status, 200);
    const auto third = uniqueEmail("hour");
    auto refused = requestCode(server.target(), third);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.json()["code"], "over_email_send_rate_limit");
    EXPECT_EQ(mailCount(server.target(), third), 0);
}

} // namespace
