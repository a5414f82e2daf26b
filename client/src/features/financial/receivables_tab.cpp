/*
 * AccountsTab fixed to account_rows::Kind::Receivable, with nothing added.
 */
#include "features/financial/receivables_tab.h"

ReceivablesTab::ReceivablesTab(SessionProvider &session, QWidget *parent)
    : AccountsTab(account_rows::Kind::Receivable, session, parent)
{}
