#pragma once

#include "features/financial/accounts_tab.h"

// "A receber": the accounts owed to the organization.
class ReceivablesTab : public AccountsTab
{
    Q_OBJECT

public:
    explicit ReceivablesTab(SessionProvider &session, QWidget *parent = nullptr);

    const QList<AccountReceivable> &receivables() const { return m_receivables; }
};
