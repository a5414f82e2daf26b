#include "features/financial/data/financial_repository.h"

FinancialRepository::FinancialRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QList<PaymentMethod>> FinancialRepository::listPaymentMethods(bool onlyActive) const
{
    PostgrestQuery query = from(QStringLiteral("payment_methods"));
    query.select();
    if (onlyActive)
        query.eq(QStringLiteral("active"), true);
    query.order(QStringLiteral("label"));
    QList<PaymentMethod> methods;
    for (const QJsonValue &row : co_await rows(std::move(query)))
        methods.append(PaymentMethod::fromJson(row.toObject()));
    co_return methods;
}
