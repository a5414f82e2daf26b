#pragma once

#include "features/financial/account_form_page.h"

// "Nova conta a receber" / "Editar conta a receber".
class ReceivableFormPage : public AccountFormPage
{
    Q_OBJECT

public:
    // `customers`: the active ones; `categories`: the active ones of money in.
    ReceivableFormPage(SessionProvider &session, QList<SaleCustomer> customers,
                       QList<FinancialCategory> categories,
                       std::optional<AccountReceivable> account = std::nullopt,
                       QWidget *parent = nullptr);
};
