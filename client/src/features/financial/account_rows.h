#pragma once

#include "shared/widgets/list_item.h"

#include <QDate>
#include <QString>

#include <optional>

struct AccountPayable;
struct AccountReceivable;

// What the payables and receivables tabs say of one account, apart from the widgets so it can be
// checked without a backend. Both kinds read alike: the party, the category and the due date over
// the status word, the amount at the end.
namespace account_rows {

enum class Kind { Payable, Receivable };

// A salary's amount while salaries are hidden.
inline constexpr char maskedAmount[] = "••••";

// The fields of either kind that its row and its actions show.
struct AccountLine
{
    QString id;
    QString description;
    // The supplier of a payable, the customer of a receivable.
    std::optional<QString> partyName;
    std::optional<QString> categoryName;
    std::optional<QDate> dueDate;
    QString status;
    double amount = 0;
    // A salary payable, whose amount only those who may see salaries see.
    bool salary = false;
};

AccountLine lineOf(const AccountPayable &account);
AccountLine lineOf(const AccountReceivable &account);

// "paid" for payables, "received" for receivables.
QString settledStatus(Kind kind);
// "payable" or "receivable", as the undo procedure names the kinds.
QString accountType(Kind kind);

// Overdue is never stored: a pending account is overdue once its due date is before `today`.
// An "overdue" status some older row may hold reads the same.
bool isOverdue(const AccountLine &line, const QDate &today);

// "Pendente", "Paga" / "Recebida", "Vencida", "Cancelada"; any other status as stored.
QString statusLabel(Kind kind, const QString &status);
// The status word of the row at `today`: a pending account past its due date is "Vencida".
QString shownStatus(Kind kind, const AccountLine &line, const QDate &today);

// The amount, or the mask for a salary while salaries are hidden.
QString amountText(const AccountLine &line, bool salariesShown);

// Only a pending or settled account has actions (settle, cancel, undo, edit); a cancelled one
// has none, and neither has a stored "overdue" one.
bool hasActions(Kind kind, const QString &status);

// The row of the tab at `today`: a check (settled), a warning (overdue) or a clock; the
// description over "{party} • {category} • Vence {date}" and the status word; the amount.
ListItem accountRow(Kind kind, const AccountLine &line, bool salariesShown, const QDate &today);

} // namespace account_rows
