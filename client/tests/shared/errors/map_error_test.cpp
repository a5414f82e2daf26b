/*
 * Pins how mapError turns a raised error into an AppFailure holding a user-facing message and a
 * code. An AppFailure passes through untouched. Backend errors look up their message text in a
 * code table before falling back on the SQL state, and auth errors match their text against
 * patterns in a fixed order, ignoring case. Transport failures become offline or time-out, while
 * the other cases tried, including a null pointer and a non-exception value, become "unknown".
 * Mapping also writes a debug line with the raw error, which the last test checks word for word.
 */
#include "shared/errors/map_error.h"

#include "shared/errors/auth_error.h"
#include "shared/errors/backend_error.h"
#include "shared/errors/network_error.h"
#include "shared/errors/state_error.h"
#include "shared/errors/timeout_error.h"

#include "support/test_main.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

// Message shared by every fallback case; used below to check that unmapped errors end on the same
// text.
const QString kUnexpected = QStringLiteral("Erro inesperado. Tente novamente.");
const QString kOffline = QStringLiteral("Sem conexão com a internet. Verifique sua conexão e tente novamente.");

// Wraps a value in an exception_ptr the way a caught error reaches mapError; works for any
// copyable type, so non-exception values such as an int can be tested too.
template<typename E>
std::exception_ptr raised(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// Global because a Qt message handler is a plain function and cannot capture state.
QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}

} // namespace

// Lets exception_ptr be used as a column type in the data-driven tests.
Q_DECLARE_METATYPE(std::exception_ptr)

class MapErrorTest : public QObject
{
    Q_OBJECT

private slots:
    void appFailurePassesThroughWithoutLogLine();
    void backendErrorsUseTheCodeTable_data();
    void backendErrorsUseTheCodeTable();
    void authMessagesMatchInOrderIgnoringCase_data();
    void authMessagesMatchInOrderIgnoringCase();
    void transportFailuresAreOfflineOrTimeout_data();
    void transportFailuresAreOfflineOrTimeout();
    void anythingElseIsUnknown_data();
    void anythingElseIsUnknown();
    void logsTheRawErrorOnce();
};

void MapErrorTest::appFailurePassesThroughWithoutLogLine()
{
    const AppFailure failure(QStringLiteral("Falhou."), QStringLiteral("ERR_X"));
    capturedMessages.clear();
    // Every log line goes to captureMessage while the two calls run; the previous handler is put
    // back before the comparisons so later output is handled as usual.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const AppFailure fromPointer = mapError(raised(failure));
    const AppFailure fromReference = mapError(failure);
    qInstallMessageHandler(previous);
    QCOMPARE(fromPointer, failure);
    QCOMPARE(fromReference, failure);
    // An empty capture shows that passing an AppFailure through writes no raw-error line.
    QCOMPARE(capturedMessages, QStringList());
}

void MapErrorTest::backendErrorsUseTheCodeTable_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expectedMessage");
    QTest::addColumn<QString>("expectedCode");
    QTest::newRow("known code") << "ERR_NOT_FOUND" << "P0001" << "Registro não encontrado."
                                << "ERR_NOT_FOUND";
    QTest::newRow("first of the table") << "ERR_UNAUTHENTICATED" << "P0001"
                                        << "Sessão expirada. Faça login novamente."
                                        << "ERR_UNAUTHENTICATED";
    QTest::newRow("last of the table") << "ERR_SERIES_COUNT" << "P0001"
                                       << "Para reduzir as parcelas, edite uma das primeiras da série."
                                       << "ERR_SERIES_COUNT";
    QTest::newRow("unit in use") << "ERR_UNIT_IN_USE" << "P0001"
                                 << "Unidade em uso por produtos. Inative-a em vez de excluir."
                                 << "ERR_UNIT_IN_USE";
    QTest::newRow("sector in use")
        << "ERR_SECTOR_IN_USE" << "P0001"
        << "Setor em uso por saídas de estoque. Inative-o em vez de excluir." << "ERR_SECTOR_IN_USE";
    QTest::newRow("system record")
        << "ERR_SYSTEM_RECORD" << "P0001"
        << "Registro padrão do sistema não pode ser alterado ou excluído." << "ERR_SYSTEM_RECORD";
    QTest::newRow("entry with paid payables")
        << "ERR_ENTRY_HAS_PAID_PAYABLES" << "P0001"
        << "Esta entrada tem contas a pagar já pagas. Desfaça os pagamentos antes de cancelá-la."
        << "ERR_ENTRY_HAS_PAID_PAYABLES";
    QTest::newRow("quoted message") << "ERR_PENDING_LOCKED" << "P0001"
                                    << "\"Pagamento pendente\" é um padrão fixo e não pode ser renomeado."
                                    << "ERR_PENDING_LOCKED";
    // The message text is checked against the code table first, so a known code wins even with SQL
    // state 23505, which otherwise gives "unique_violation".
    QTest::newRow("known code wins over unique violation") << "ERR_BARCODE_DUPLICATE" << "23505"
                                                           << "Já existe um produto com este código de barras."
                                                           << "ERR_BARCODE_DUPLICATE";
    QTest::newRow("unique violation") << "duplicate key value violates unique constraint"
                                      << "23505" << "Já existe um registro com esses dados."
                                      << "unique_violation";
    QTest::newRow("unknown backend error") << "permission denied for table x" << "42501"
                                           << kUnexpected << "server_error";
    // The table lookup compares exactly, so a lower-case code is not found and falls back to the
    // generic server error.
    QTest::newRow("codes are case-sensitive") << "err_not_found" << "P0001" << kUnexpected
                                              << "server_error";
    // Connection-refused text marks even a backend error as offline, ahead of the server_error
    // fallback.
    QTest::newRow("backend error about a refused connection is offline")
        << "could not connect: Connection refused" << "08006" << kOffline << "ERR_OFFLINE";
}

void MapErrorTest::backendErrorsUseTheCodeTable()
{
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, expectedMessage);
    QFETCH(QString, expectedCode);
    // The status is fixed at 400 in every row; only the message and SQL state vary.
    const AppFailure failure = mapError(raised(BackendError(message, code, 400)));
    QCOMPARE(failure.message(), expectedMessage);
    QCOMPARE(failure.code(), expectedCode);
}

void MapErrorTest::authMessagesMatchInOrderIgnoringCase_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QString>("expectedMessage");
    QTest::newRow("credentials in capitals") << "INVALID LOGIN CREDENTIALS" << "invalid_credentials"
                                             << "E-mail ou senha incorretos.";
    QTest::newRow("user not found") << "User not found" << "user_not_found"
                                    << "Não existe uma conta com este e-mail.";
    QTest::newRow("no user found") << "No user found with that email" << "user_not_found"
                                   << "Não existe uma conta com este e-mail.";
    QTest::newRow("already registered") << "User already registered" << "user_exists"
                                        << "Já existe uma conta com este e-mail.";
    QTest::newRow("already exists") << "A user already exists" << "user_exists"
                                    << "Já existe uma conta com este e-mail.";
    QTest::newRow("email not confirmed") << "Email not confirmed" << "email_not_confirmed"
                                         << "E-mail não confirmado. Verifique sua caixa de entrada.";
    // The text holds both "expired" and "invalid"; the expired pattern is tried first, so the code
    // is otp_expired, not otp_invalid.
    QTest::newRow("expired beats invalid") << "Token has expired or is invalid" << "otp_expired"
                                           << "Código expirado. Solicite um novo código.";
    // Likewise the password pattern is tried before the generic "invalid" one, giving
    // invalid_password.
    QTest::newRow("password beats invalid") << "Password is invalid" << "invalid_password"
                                            << "Senha inválida. Use ao menos 6 caracteres.";
    QTest::newRow("short password") << "Password should be at least 6 characters."
                                    << "invalid_password"
                                    << "Senha inválida. Use ao menos 6 caracteres.";
    QTest::newRow("invalid code") << "Invalid OTP" << "otp_invalid"
                                  << "Código inválido. Verifique o e-mail recebido.";
    QTest::newRow("rate limit") << "Email RATE LIMIT exceeded" << "rate_limit"
                                << "Muitas tentativas. Aguarde alguns minutos e tente novamente.";
    QTest::newRow("security purposes") << "For Security Purposes, you can only request this after 60 seconds."
                                       << "rate_limit"
                                       << "Muitas tentativas. Aguarde alguns minutos e tente novamente.";
    // Auth text matching no pattern keeps the auth_error code but shows the generic message.
    QTest::newRow("anything else") << "Signups not allowed" << "auth_error" << kUnexpected;
}

void MapErrorTest::authMessagesMatchInOrderIgnoringCase()
{
    QFETCH(QString, message);
    QFETCH(QString, expectedCode);
    QFETCH(QString, expectedMessage);
    const AppFailure failure = mapError(raised(AuthError(message, 400)));
    QCOMPARE(failure.code(), expectedCode);
    QCOMPARE(failure.message(), expectedMessage);
}

void MapErrorTest::transportFailuresAreOfflineOrTimeout_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expectedCode");
    // The Socket, Tls and Protocol rows give ERR_OFFLINE with unrelated text; for the Other kind
    // the message decides, as the two rows after these show.
    QTest::newRow("socket error")
        << raised(NetworkError(NetworkError::Kind::Socket, QStringLiteral("Host not found"), 3))
        << "ERR_OFFLINE";
    QTest::newRow("tls handshake")
        << raised(NetworkError(NetworkError::Kind::Tls, QStringLiteral("SSL handshake failed"), 6))
        << "ERR_OFFLINE";
    QTest::newRow("protocol error")
        << raised(NetworkError(NetworkError::Kind::Protocol, QStringLiteral("bad reply"), 399))
        << "ERR_OFFLINE";
    QTest::newRow("other network error with offline text")
        << raised(NetworkError(NetworkError::Kind::Other, QStringLiteral("Connection reset by peer"), 99))
        << "ERR_OFFLINE";
    // With no offline wording in its text, an Other network error falls through to "unknown".
    QTest::newRow("other network error") << raised(NetworkError(
        NetworkError::Kind::Other, QStringLiteral("Unknown content error"), 299))
                                         << "unknown";
    QTest::newRow("time-out") << raised(TimeoutError()) << "ERR_TIMEOUT";
    // "timed out" in the text does not turn an ordinary time-out into "offline".
    QTest::newRow("time-out with connection text")
        << raised(TimeoutError(QStringLiteral("connection timed out"))) << "ERR_TIMEOUT";
    // Even a plain standard exception is read as offline when its text names a failed host lookup.
    QTest::newRow("plain error with lookup text")
        << raised(std::runtime_error("Failed host lookup: 'example.com'")) << "ERR_OFFLINE";
    // An auth error carrying connection-refused text is offline rather than going through the auth
    // pattern table.
    QTest::newRow("auth call that could not connect")
        << raised(AuthError(QStringLiteral("Connection refused"))) << "ERR_OFFLINE";
}

void MapErrorTest::transportFailuresAreOfflineOrTimeout()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expectedCode);
    QCOMPARE(mapError(error).code(), expectedCode);
}

void MapErrorTest::anythingElseIsUnknown_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::newRow("state error") << raised(
        StateError(QStringLiteral("SupabaseBootstrap.initialize() não foi chamado.")));
    QTest::newRow("standard exception") << raised(std::logic_error("bad index"));
    // A thrown value that is no exception class still maps, here to "unknown".
    QTest::newRow("not an exception class") << raised(42);
    // A null pointer also maps to "unknown" instead of being rethrown.
    QTest::newRow("nothing") << std::exception_ptr();
}

void MapErrorTest::anythingElseIsUnknown()
{
    QFETCH(std::exception_ptr, error);
    const AppFailure failure = mapError(error);
    QCOMPARE(failure.code(), QStringLiteral("unknown"));
    QCOMPARE(failure.message(), kUnexpected);
}

void MapErrorTest::logsTheRawErrorOnce()
{
    // ignoreMessage must be set before the call that logs, and the test fails if an expected line
    // never comes. A plain standard exception gets "type: message" only, while backend and auth
    // errors add their code and status.
    QTest::ignoreMessage(QtDebugMsg, "mapError raw: std::logic_error: bad index");
    mapError(raised(std::logic_error("bad index")));
    QTest::ignoreMessage(QtDebugMsg,
                         "mapError raw: BackendError: ERR_NOT_FOUND (code: P0001, status: 400)");
    mapError(raised(BackendError(QStringLiteral("ERR_NOT_FOUND"), QStringLiteral("P0001"), 400)));
    QTest::ignoreMessage(QtDebugMsg, "mapError raw: AuthError: Invalid login credentials (code: "
                                     "invalid_credentials, status: 400)");
    mapError(raised(AuthError(QStringLiteral("Invalid login credentials"), 400,
                              QStringLiteral("invalid_credentials"))));
}

VENDIMO_TEST_MAIN(MapErrorTest, QCoreApplication)
#include "map_error_test.moc"
