#include "features/financial/data/financial_repository.h"

#include "shared/models/catalog_values.h"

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
    co_return recordsOf<PaymentMethod>(co_await rows(std::move(query)));
}
