#pragma once

#include "shared/models/payment_method.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// How a method is paid in installments: everything the credit dialog saves at once.
struct CreditConfig
{
    bool isCredit = false;
    int maxInstallments = 1;
    // In the order shown.
    QList<InterestRule> bands = {};
    bool interestAbsorbedByStore = false;
};

// The writes of the payment-methods page, each a procedure that checks `manage_settings`. The
// methods are read through FinancialRepository::listPaymentMethods.
class PaymentMethodsRepository : public BaseRepository
{
public:
    explicit PaymentMethodsRepository(SupabaseClient *client = nullptr);

    QCoro::Task<PaymentMethod> createPaymentMethod(QString code, QString label) const;
    QCoro::Task<PaymentMethod> updatePaymentMethod(QString methodId, QString label) const;
    QCoro::Task<void> setPaymentMethodStatus(QString methodId, bool active) const;
    // Refused for a system method or one that a sale used.
    QCoro::Task<void> deletePaymentMethod(QString methodId) const;
    QCoro::Task<void> setPaymentCreditConfig(QString methodId, CreditConfig config) const;
    // None clears the key and its type.
    QCoro::Task<void> setPaymentPix(QString methodId, std::optional<QString> key,
                                    std::optional<QString> keyType) const;
};

// The procedures' arguments, apart so their exact shape can be checked without a backend.
namespace payment_method_params {
QJsonObject creditConfig(const QString &methodId, const CreditConfig &config);
QJsonObject pix(const QString &methodId, const std::optional<QString> &key,
                const std::optional<QString> &keyType);
} // namespace payment_method_params
