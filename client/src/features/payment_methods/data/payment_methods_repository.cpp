/*
 * Sends each write of the payment-methods page as a remote procedure call through
 * BaseRepository::rpc. The named arguments are built as a QJsonObject. Create and update parse the
 * returned object with PaymentMethod::fromJson. The other calls expect no result. The credit and
 * PIX arguments come from the payment_method_params functions, so their exact keys live in one
 * place.
 */
#include "features/payment_methods/data/payment_methods_repository.h"

namespace payment_method_params {

// The p_ keys must match the procedure's parameter names. The bands are converted by
// interestConfigJson in their list order.
QJsonObject creditConfig(const QString &methodId, const CreditConfig &config)
{
    return {
        {QStringLiteral("p_payment_method_id"), methodId},
        {QStringLiteral("p_is_credit"), config.isCredit},
        {QStringLiteral("p_max_installments"), config.maxInstallments},
        {QStringLiteral("p_interest_config"), interestConfigJson(config.bands)},
        {QStringLiteral("p_interest_absorbed_by_store"), config.interestAbsorbedByStore},
    };
}

// Each optional goes through jsonOrNull on its own, so the key and its type are encoded
// independently.
QJsonObject pix(const QString &methodId, const std::optional<QString> &key,
                const std::optional<QString> &keyType)
{
    return {
        {QStringLiteral("p_payment_method_id"), methodId},
        {QStringLiteral("p_pix_key"), jsonOrNull(key)},
        {QStringLiteral("p_pix_key_type"), jsonOrNull(keyType)},
    };
}

} // namespace payment_method_params

// The client is passed straight to BaseRepository. The default is a null client.
PaymentMethodsRepository::PaymentMethodsRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<PaymentMethod> PaymentMethodsRepository::createPaymentMethod(QString code,
                                                                         QString label) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_code"), code}, {QStringLiteral("p_label"), label}};
    // The procedure's object reply becomes the new PaymentMethod.
    co_return PaymentMethod::fromJson(
        co_await rpc<QJsonObject>(QStringLiteral("create_payment_method"), params));
}

QCoro::Task<PaymentMethod> PaymentMethodsRepository::updatePaymentMethod(QString methodId,
                                                                         QString label) const
{
    // The update, status and delete procedures name the id p_method_id, while the credit and PIX
    // ones use p_payment_method_id.
    const QJsonObject params{{QStringLiteral("p_method_id"), methodId},
                             {QStringLiteral("p_label"), label}};
    co_return PaymentMethod::fromJson(
        co_await rpc<QJsonObject>(QStringLiteral("update_payment_method"), params));
}

QCoro::Task<void> PaymentMethodsRepository::setPaymentMethodStatus(QString methodId,
                                                                   bool active) const
{
    const QJsonObject params{{QStringLiteral("p_method_id"), methodId},
                             {QStringLiteral("p_active"), active}};
    // rpc<void> awaits the call and discards any reply.
    co_await rpc<void>(QStringLiteral("set_payment_method_status"), params);
}

QCoro::Task<void> PaymentMethodsRepository::deletePaymentMethod(QString methodId) const
{
    const QJsonObject params{{QStringLiteral("p_method_id"), methodId}};
    // The id is the only argument. Whether the deletion is allowed is decided by the procedure,
    // not here.
    co_await rpc<void>(QStringLiteral("delete_payment_method"), params);
}

QCoro::Task<void> PaymentMethodsRepository::setPaymentCreditConfig(QString methodId,
                                                                   CreditConfig config) const
{
    // The arguments come from the shared builder, so they match what
    // payment_method_params::creditConfig produces.
    const QJsonObject params = payment_method_params::creditConfig(methodId, config);
    co_await rpc<void>(QStringLiteral("set_payment_credit_config"), params);
}

QCoro::Task<void> PaymentMethodsRepository::setPaymentPix(QString methodId,
                                                          std::optional<QString> key,
                                                          std::optional<QString> keyType) const
{
    // Passing no key and no type sends both through jsonOrNull in one call.
    const QJsonObject params = payment_method_params::pix(methodId, key, keyType);
    co_await rpc<void>(QStringLiteral("update_payment_pix"), params);
}
