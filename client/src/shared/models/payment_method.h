#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A band of installment counts, both bounds included, and the interest rate in per cent the
// customer pays on the whole total for a count in it.
struct InterestRule
{
    int min = 0;
    int max = 0;
    double rate = 0;

    // Every key must be a number; the bounds lose any fraction.
    static InterestRule fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One way of paying an organization offers. Sales and the financial book store its code.
struct PaymentMethod
{
    QString id;
    QString code;
    QString label;
    bool active = true;
    // Every organization has it and it can never be deleted.
    bool isSystem = false;
    // Paid in installments, with interest by the bands below.
    bool isCredit = false;
    int maxInstallments = 1;
    QList<InterestRule> interestConfig;
    // The store bears the interest: the customer pays the total as it is.
    bool interestAbsorbedByStore = false;
    std::optional<QString> pixKey;
    // "cpf", "cnpj", "email", "phone" or "random".
    std::optional<QString> pixKeyType;

    static PaymentMethod fromJson(const QJsonObject &json);

    // The rate of the first band holding `installments`, in list order; 0 when none does.
    double rateFor(int installments) const;
};

QJsonArray interestConfigJson(const QList<InterestRule> &rules);

// The words for a payment code; a code the organization made is shown as it is.
QString paymentMethodLabel(const QString &code);
