/*
 * Builds the receivable account form on AccountFormPage with customers and no suppliers;
 * categories pass through unfiltered.
 */
#include "features/financial/receivable_form_page.h"

namespace {

// No account means a new one; the customer fills the party slot and the reference is always empty.
std::optional<AccountFormPage::Subject> subjectOf(const std::optional<AccountReceivable> &account)
{
    if (!account)
        return std::nullopt;
    return AccountFormPage::Subject{account->id,         account->description, account->amount,
                                    account->customerId, account->categoryId,  account->dueDate,
                                    account->notes,      std::nullopt};
}

} // namespace

ReceivableFormPage::ReceivableFormPage(SessionProvider &session, QList<SaleCustomer> customers,
                                       QList<FinancialCategory> categories,
                                       std::optional<AccountReceivable> account, QWidget *parent)
    : AccountFormPage(account_rows::Kind::Receivable, session, {}, std::move(customers),
                      std::move(categories), subjectOf(account), parent)
{}
