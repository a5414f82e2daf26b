#pragma once

#include "shared/models/payment_method.h"
#include "shared/repositories/base_repository.h"

#include <QList>

// The financial book's way to the backend.
class FinancialRepository : public BaseRepository
{
public:
    explicit FinancialRepository(SupabaseClient *client = nullptr);

    // By label. A sale offers only the active ones; the payment-methods page lists them all.
    QCoro::Task<QList<PaymentMethod>> listPaymentMethods(bool onlyActive = false) const;
};
