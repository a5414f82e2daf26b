#pragma once

#include "features/financial/accounts_tab.h"

// "A pagar": the accounts the organization owes. Salary payables show "••••" and stay out of
// the total unless the financial page shows salaries.
class PayablesTab : public AccountsTab
{
    Q_OBJECT

public:
    explicit PayablesTab(SessionProvider &session, QWidget *parent = nullptr);

    const QList<AccountPayable> &payables() const { return m_payables; }
};
