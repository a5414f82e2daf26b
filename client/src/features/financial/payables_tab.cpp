/*
 * AccountsTab fixed to account_rows::Kind::Payable, with nothing added.
 */
#include "features/financial/payables_tab.h"

PayablesTab::PayablesTab(SessionProvider &session, QWidget *parent)
    : AccountsTab(account_rows::Kind::Payable, session, parent)
{}
