/*
 * Turns any thrown error into the one `AppFailure` shown to users, logging the raw error first.
 * `mapError` tests in a fixed order. An `AppFailure` passes unchanged; next come timeouts, then
 * anything that looks offline by type or text. Backend errors are matched by their message as a
 * known code or by the unique-violation state, and auth errors by ordered substring rules.
 * Everything else becomes the generic message, and the `exception_ptr` overload rethrows to reach
 * the same path.
 */
#include "shared/errors/map_error.h"

#include "shared/errors/auth_error.h"
#include "shared/errors/backend_error.h"
#include "shared/errors/network_error.h"
#include "shared/errors/timeout_error.h"

#include <QDebug>
#include <QHash>

#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace {

// The same generic text goes out with different codes (auth_error, server_error, unknown), so the
// cause class survives in the code.
const QString kUnexpected = QStringLiteral("Erro inesperado. Tente novamente.");

// Keyed by the codes backend procedures raise as their error message text, and looked up with a
// `BackendError`'s `message()`, not its `code()`. Matching is exact and case-sensitive, so a
// message with any extra words misses and falls through to the later checks. The table is built
// once, on first use.
const QHash<QString, QString> &backendCodeTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("ERR_UNAUTHENTICATED"), QStringLiteral("Sessão expirada. Faça login novamente.")},
        {QStringLiteral("ERR_NO_ORG"), QStringLiteral("Sua conta não está vinculada a uma organização.")},
        {QStringLiteral("ERR_NO_PROFILE"), QStringLiteral("Sua conta não está vinculada a uma organização. Peça um convite ao administrador.")},
        {QStringLiteral("ERR_ALREADY_MEMBER"), QStringLiteral("Este usuário já pertence a uma organização.")},
        {QStringLiteral("ERR_NO_INVITATION"), QStringLiteral("Nenhum convite pendente para este e-mail. Peça ao administrador para convidar você.")},
        {QStringLiteral("ERR_USER_BLOCKED"), QStringLiteral("Usuário bloqueado. Contate o administrador.")},
        {QStringLiteral("ERR_INACTIVE_USER"), QStringLiteral("Usuário inativo. Contate o administrador.")},
        {QStringLiteral("ERR_ORG_SUSPENDED"), QStringLiteral("Organização suspensa. Contate o suporte.")},
        {QStringLiteral("ERR_ORG_INACTIVE"), QStringLiteral("Organização inativa. Contate o suporte.")},
        {QStringLiteral("ERR_ORG_NOT_FOUND"), QStringLiteral("Organização não encontrada.")},
        {QStringLiteral("ERR_NOT_PLATFORM_ADMIN"), QStringLiteral("Acesso restrito ao administrador da plataforma.")},
        {QStringLiteral("ERR_PRODUCT_INACTIVE"), QStringLiteral("Este produto está inativo. Reative-o para usá-lo.")},
        {QStringLiteral("ERR_PERMISSION_DENIED"), QStringLiteral("Você não tem permissão para esta operação.")},
        {QStringLiteral("ERR_NOT_FOUND"), QStringLiteral("Registro não encontrado.")},
        {QStringLiteral("ERR_INVALID_STATUS"), QStringLiteral("Status inválido.")},
        {QStringLiteral("ERR_INVALID_EMAIL"), QStringLiteral("E-mail inválido.")},
        {QStringLiteral("ERR_INVALID_NAME"), QStringLiteral("Nome inválido.")},
        {QStringLiteral("ERR_INVALID_PASSWORD"), QStringLiteral("A senha deve ter pelo menos 6 caracteres.")},
        {QStringLiteral("ERR_EMAIL_EXISTS"), QStringLiteral("Já existe uma conta com este e-mail.")},
        {QStringLiteral("ERR_PLATFORM_ADMIN_EMAIL"), QStringLiteral("Este e-mail pertence a um administrador da plataforma.")},
        {QStringLiteral("ERR_USER_EXISTS"), QStringLiteral("Já existe um usuário com este e-mail na organização.")},
        {QStringLiteral("ERR_INVITATION_EXISTS"), QStringLiteral("Já existe um convite pendente para este e-mail.")},
        {QStringLiteral("ERR_SELF_DEMOTION"), QStringLiteral("Você não pode remover sua condição de administrador.")},
        {QStringLiteral("ERR_SELF_BLOCK"), QStringLiteral("Você não pode bloquear a si mesmo.")},
        {QStringLiteral("ERR_SELF_REMOVE"), QStringLiteral("Você não pode remover a si mesmo.")},
        {QStringLiteral("ERR_OWNER_PROTECTED"), QStringLiteral("O administrador principal não pode ser alterado.")},
        {QStringLiteral("ERR_LAST_ADMIN"), QStringLiteral("A organização precisa manter pelo menos um administrador ativo.")},
        {QStringLiteral("ERR_PERMISSION_UNKNOWN"), QStringLiteral("Permissão inválida.")},
        {QStringLiteral("ERR_NAME_REQUIRED"), QStringLiteral("Informe o nome.")},
        {QStringLiteral("ERR_INVALID_VALUES"), QStringLiteral("Valores inválidos.")},
        {QStringLiteral("ERR_BARCODE_DUPLICATE"), QStringLiteral("Já existe um produto com este código de barras.")},
        {QStringLiteral("ERR_UNIT_REQUIRED"), QStringLiteral("Selecione uma unidade.")},
        {QStringLiteral("ERR_UNIT_INVALID"), QStringLiteral("Unidade inválida ou inativa.")},
        {QStringLiteral("ERR_SECTOR_INVALID"), QStringLiteral("Setor inválido ou inativo.")},
        {QStringLiteral("ERR_PRODUCT_HAS_STOCK"), QStringLiteral("Produto com estoque diferente de zero não pode ser excluído.")},
        {QStringLiteral("ERR_PRODUCT_HAS_HISTORY"), QStringLiteral("Produto com histórico não pode ser excluído. Use a inativação.")},
        {QStringLiteral("ERR_SUPPLIER_NOT_FOUND"), QStringLiteral("Fornecedor não encontrado.")},
        {QStringLiteral("ERR_DOCUMENT_INVALID"), QStringLiteral("CPF/CNPJ inválido.")},
        {QStringLiteral("ERR_DOCUMENT_DUPLICATE"), QStringLiteral("Já existe um fornecedor com esse CPF/CNPJ.")},
        {QStringLiteral("ERR_INSUFFICIENT_STOCK"), QStringLiteral("Estoque insuficiente para esta venda.")},
        {QStringLiteral("ERR_SALE_ITEMS_REQUIRED"), QStringLiteral("Adicione pelo menos um produto à venda.")},
        {QStringLiteral("ERR_DUE_DATE_REQUIRED"), QStringLiteral("Informe a data limite para pagamento pendente.")},
        {QStringLiteral("ERR_NOT_PENDING"), QStringLiteral("Esta venda não está mais pendente.")},
        {QStringLiteral("ERR_JUSTIFICATION_REQUIRED"), QStringLiteral("Informe o motivo do cancelamento.")},
        {QStringLiteral("ERR_PAYMENT_TERMS_REQUIRED"), QStringLiteral("Escolha o prazo de faturamento e a data da 1ª fatura.")},
        {QStringLiteral("ERR_PENDING_LOCKED"), QStringLiteral("\"Pagamento pendente\" é um padrão fixo e não pode ser renomeado.")},
        {QStringLiteral("ERR_RESERVED_CODE"), QStringLiteral("Código reservado pelo sistema.")},
        {QStringLiteral("ERR_METHOD_IN_USE"), QStringLiteral("Este meio já foi usado em vendas. Em vez de excluir, desative-o.")},
        {QStringLiteral("ERR_SYSTEM_METHOD"), QStringLiteral("Meio do sistema não pode ser excluído.")},
        {QStringLiteral("ERR_OWNER_MUST_TRANSFER_OR_WIPE"), QStringLiteral("Você é o administrador principal. Para excluir sua conta, apague tudo (organização e usuários) ou transfira a organização para outro membro.")},
        {QStringLiteral("ERR_NOT_OWNER"), QStringLiteral("Somente o administrador principal pode executar esta ação.")},
        {QStringLiteral("ERR_TARGET_SELF"), QStringLiteral("Escolha outro membro da organização.")},
        {QStringLiteral("ERR_TARGET_NOT_FOUND"), QStringLiteral("Membro não encontrado na organização.")},
        {QStringLiteral("ERR_TARGET_BLOCKED"), QStringLiteral("Este membro está bloqueado e não pode receber a organização.")},
        {QStringLiteral("ERR_CONFIRM_REQUIRED"), QStringLiteral("Confirmação necessária: digite a informação pedida para continuar.")},
        {QStringLiteral("ERR_CONFIRM_MISMATCH"), QStringLiteral("O texto digitado não confere com o esperado. Tente novamente.")},
        {QStringLiteral("ERR_ACCOUNT_CANCELED"), QStringLiteral("Esta conta está cancelada e não pode ser editada.")},
        {QStringLiteral("ERR_SERIES_PAID"), QStringLiteral("Não foi possível reduzir as parcelas: há contas já pagas na série.")},
        {QStringLiteral("ERR_SERIES_COUNT"), QStringLiteral("Para reduzir as parcelas, edite uma das primeiras da série.")},
        {QStringLiteral("ERR_UNIT_IN_USE"), QStringLiteral("Unidade em uso por produtos. Inative-a em vez de excluir.")},
        {QStringLiteral("ERR_SECTOR_IN_USE"), QStringLiteral("Setor em uso por saídas de estoque. Inative-o em vez de excluir.")},
        {QStringLiteral("ERR_SYSTEM_RECORD"), QStringLiteral("Registro padrão do sistema não pode ser alterado ou excluído.")},
        {QStringLiteral("ERR_PERIOD_CLOSED"), QStringLiteral("Este período já foi fechado. Estorne o fechamento para alterar os lançamentos dele.")},
        {QStringLiteral("ERR_ENTRY_HAS_PAID_PAYABLES"), QStringLiteral("Esta entrada tem contas a pagar já pagas. Desfaça os pagamentos antes de cancelá-la.")},
    };
    return table;
}

// A rule fires when any one of its lowercase needles occurs in the lowered error message.
struct AuthRule
{
    QStringList needles;
    QString message;
    QString code;
};

// Order matters: the first rule whose text occurs in the message wins, so "expired" beats
// "invalid", and anything about a password is reported as such before the generic "invalid".
const QList<AuthRule> &authRules()
{
    // "Invalid login credentials" hits the first rule before the generic "invalid". "Invalid
    // password" reaches "password" before "invalid" and gives invalid_password. "Token has expired
    // or is invalid" hits "expired". The rate-limit rule, placed after "invalid", is reached only
    // by messages without that word.
    static const QList<AuthRule> rules = {
        {{QStringLiteral("invalid login credentials")},
         QStringLiteral("E-mail ou senha incorretos."), QStringLiteral("invalid_credentials")},
        {{QStringLiteral("user not found"), QStringLiteral("no user found")},
         QStringLiteral("Não existe uma conta com este e-mail."), QStringLiteral("user_not_found")},
        {{QStringLiteral("user already registered"), QStringLiteral("user already exists")},
         QStringLiteral("Já existe uma conta com este e-mail."), QStringLiteral("user_exists")},
        {{QStringLiteral("email not confirmed")},
         QStringLiteral("E-mail não confirmado. Verifique sua caixa de entrada."),
         QStringLiteral("email_not_confirmed")},
        {{QStringLiteral("expired")},
         QStringLiteral("Código expirado. Solicite um novo código."), QStringLiteral("otp_expired")},
        {{QStringLiteral("password")},
         QStringLiteral("Senha inválida. Use ao menos 6 caracteres."), QStringLiteral("invalid_password")},
        {{QStringLiteral("invalid")},
         QStringLiteral("Código inválido. Verifique o e-mail recebido."), QStringLiteral("otp_invalid")},
        {{QStringLiteral("rate limit"), QStringLiteral("security purposes")},
         QStringLiteral("Muitas tentativas. Aguarde alguns minutos e tente novamente."),
         QStringLiteral("rate_limit")},
    };
    return rules;
}

// Lowercase fragments of network failure texts. They are matched against the lowered text of any
// error, so an exception of any type carrying such text counts as offline.
const QStringList &offlineNeedles()
{
    static const QStringList needles = {
        QStringLiteral("socketexception"),        QStringLiteral("clientexception"),
        QStringLiteral("handshakeexception"),     QStringLiteral("failed host lookup"),
        QStringLiteral("failed to fetch"),        QStringLiteral("network is unreachable"),
        QStringLiteral("no address associated"),  QStringLiteral("connection refused"),
        QStringLiteral("connection reset"),       QStringLiteral("connection closed"),
        QStringLiteral("connection timed out"),   QStringLiteral("connection timeout"),
        QStringLiteral("lookup failed"),          QStringLiteral("internet request failed"),
    };
    return needles;
}

// Log name for errors outside `ClientError`. The RTTI name is mangled where cxxabi exists;
// `__cxa_demangle` allocates with malloc, so the buffer is freed with `free` on both paths
// (freeing null has no effect). Without that header the raw name is logged.
QString demangledTypeName(const std::exception &error)
{
    const char *raw = typeid(error).name();
#if __has_include(<cxxabi.h>)
    int status = 0;
    // Null buffer and length ask the call to allocate a buffer of its own; status 0 means success.
    char *demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        QString name = QString::fromUtf8(demangled);
        std::free(demangled);
        return name;
    }
    std::free(demangled);
#endif
    return QString::fromUtf8(raw);
}

QString typeNameOf(const std::exception &error)
{
    // `ClientError` subclasses supply their own readable name instead of the RTTI one.
    if (const auto *clientError = dynamic_cast<const ClientError *>(&error))
        return clientError->typeName();
    return demangledTypeName(error);
}

QString textOf(const std::exception &error)
{
    // `describe()` also adds code and status, so both the log and the offline text test see them.
    if (const auto *clientError = dynamic_cast<const ClientError *>(&error))
        return clientError->describe();
    return QString::fromUtf8(error.what());
}

void logRaw(const QString &type, const QString &text)
{
    // `noquote` writes the text as is, without the quotes and escapes `qDebug` adds to strings.
    qDebug().noquote() << QStringLiteral("mapError raw: %1: %2").arg(type, text);
}

// Rules are tried in order, and within a rule each needle in order, returning the first hit.
// "Email not confirmed" lowers to a match and gives email_not_confirmed. A message matching
// nothing gives the generic text with code auth_error.
AppFailure mapAuthError(const AuthError &error)
{
    const QString lowered = error.message().toLower();
    for (const AuthRule &rule : authRules()) {
        for (const QString &needle : rule.needles) {
            if (lowered.contains(needle))
                return AppFailure(rule.message, rule.code);
        }
    }
    return AppFailure(kUnexpected, QStringLiteral("auth_error"));
}

} // namespace

QString backendCodeMessage(const QString &code)
{
    // An unknown code gives an empty string, the default `QHash::value` returns, which callers
    // test with `isEmpty`.
    return backendCodeTable().value(code);
}

AppFailure offlineFailure()
{
    return AppFailure(
        QStringLiteral("Sem conexão com a internet. Verifique sua conexão e tente novamente."),
        QStringLiteral("ERR_OFFLINE"));
}

bool isOffline(const std::exception &error)
{
    // Any `NetworkError` whose kind is not `Other` is offline at once. An `Other`-kind one, like
    // every other error, is then judged by its text.
    if (const auto *networkError = dynamic_cast<const NetworkError *>(&error)) {
        if (networkError->kind() != NetworkError::Kind::Other)
            return true;
    }
    // A `BackendError` whose message contains "Connection refused" is therefore treated as offline
    // too.
    const QString lowered = textOf(error).toLower();
    for (const QString &needle : offlineNeedles()) {
        if (lowered.contains(needle))
            return true;
    }
    return false;
}

AppFailure mapError(const std::exception &error)
{
    // An already mapped failure is returned unlogged, so mapping the result again changes nothing.
    if (const auto *failure = dynamic_cast<const AppFailure *>(&error))
        return *failure;

    // Logged before classification, so every other error is recorded once with its raw text
    // whichever branch wins.
    logRaw(typeNameOf(error), textOf(error));

    // Tested before the offline check, so a timeout keeps its own message even when its text has a
    // fragment such as "connection timed out".
    if (dynamic_cast<const TimeoutError *>(&error))
        return AppFailure(
            QStringLiteral("Tempo esgotado ao carregar. Verifique sua conexão e tente novamente."),
            QStringLiteral("ERR_TIMEOUT"));

    if (isOffline(error))
        return offlineFailure();

    // The procedure's message is looked up as a code: a procedure raising "ERR_NOT_FOUND" maps to
    // the table's text with code ERR_NOT_FOUND. Failing that, SQLSTATE 23505, a unique violation,
    // gets a fixed duplicate message, and any other backend error becomes server_error.
    if (const auto *backendError = dynamic_cast<const BackendError *>(&error)) {
        const QString known = backendCodeMessage(backendError->message());
        if (!known.isEmpty())
            return AppFailure(known, backendError->message());
        if (backendError->code() == QLatin1String("23505"))
            return AppFailure(QStringLiteral("Já existe um registro com esses dados."),
                              QStringLiteral("unique_violation"));
        return AppFailure(kUnexpected, QStringLiteral("server_error"));
    }

    // Reached only by errors that are not backend errors, since that branch always returns.
    if (const auto *authError = dynamic_cast<const AuthError *>(&error))
        return mapAuthError(*authError);

    return AppFailure(kUnexpected, QStringLiteral("unknown"));
}

AppFailure mapError(const std::exception_ptr &error)
{
    // A null pointer skips the rethrow and ends at the generic result.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return mapError(caught);
    } catch (...) {
    }
    // Reached for a null pointer or a thrown value that is not a `std::exception`; both are logged
    // as type "unknown" with empty text.
    logRaw(QStringLiteral("unknown"), QString());
    return AppFailure(kUnexpected, QStringLiteral("unknown"));
}
