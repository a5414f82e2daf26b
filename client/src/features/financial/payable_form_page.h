#pragma once

#include "features/financial/account_form_page.h"

// "Nova conta a pagar" / "Editar conta a pagar". Salary categories are not offered: salaries are
// made from salary configurations.
class PayableFormPage : public AccountFormPage
{
    Q_OBJECT

public:
    // `suppliers`: the active ones; `categories`: the active ones of money out.
    PayableFormPage(SessionProvider &session, QList<Supplier> suppliers,
                    QList<FinancialCategory> categories,
                    std::optional<AccountPayable> account = std::nullopt,
                    QWidget *parent = nullptr);
};
