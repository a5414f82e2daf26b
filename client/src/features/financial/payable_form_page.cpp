/*
 * Builds the payable account form on AccountFormPage with suppliers but no customers. It offers
 * only the categories that account_form_rules::payableCategories keeps, and it turns an optional
 * AccountPayable into the form's Subject.
 */
#include "features/financial/payable_form_page.h"

#include "features/financial/account_form_rules.h"

namespace {

// No account means a new one. Otherwise, the fields follow the Subject's order, with the supplier
// as the party and the reference carried over.
std::optional<AccountFormPage::Subject> subjectOf(const std::optional<AccountPayable> &account)
{
    if (!account)
        return std::nullopt;
    return AccountFormPage::Subject{account->id,         account->description, account->amount,
                                    account->supplierId, account->categoryId,  account->dueDate,
                                    account->notes,      account->referenceId};
}

} // namespace

PayableFormPage::PayableFormPage(SessionProvider &session, QList<Supplier> suppliers,
                                 QList<FinancialCategory> categories,
                                 std::optional<AccountPayable> account, QWidget *parent)
    : AccountFormPage(account_rows::Kind::Payable, session, std::move(suppliers), {},
                      account_form_rules::payableCategories(categories), subjectOf(account), parent)
{}
