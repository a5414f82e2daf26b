/*
 * Maps payables and receivables onto a single AccountLine and derives from it the status word, the
 * icon and tones, and the amount text of a tab row. Overdue is worked out from the status and the
 * due date at the given day, never read as its own stored flag alone.
 */
#include "features/financial/account_rows.h"

#include "features/financial/data/financial_records.h"
#include "shared/utils/formats.h"

namespace account_rows {

namespace {

const QString pendingStatus = QStringLiteral("pending");
const QString overdueStatus = QStringLiteral("overdue");

} // namespace

AccountLine lineOf(const AccountPayable &account)
{
    AccountLine line;
    line.id = account.id;
    line.description = account.description;
    line.partyName = account.supplierName;
    line.categoryName = account.categoryName;
    line.dueDate = account.dueDate;
    line.status = account.status;
    line.amount = account.amount;
    // A payable counts as a salary when it has a salary configuration id.
    line.salary = account.salaryConfigId.has_value();
    return line;
}

AccountLine lineOf(const AccountReceivable &account)
{
    AccountLine line;
    line.id = account.id;
    line.description = account.description;
    line.partyName = account.customerName;
    line.categoryName = account.categoryName;
    line.dueDate = account.dueDate;
    line.status = account.status;
    line.amount = account.amount;
    // salary stays false for a receivable, so its amount is never masked.
    return line;
}

QString settledStatus(Kind kind)
{
    return kind == Kind::Payable ? QStringLiteral("paid") : QStringLiteral("received");
}

QString accountType(Kind kind)
{
    return kind == Kind::Payable ? QStringLiteral("payable") : QStringLiteral("receivable");
}

bool isOverdue(const AccountLine &line, const QDate &today)
{
    if (line.status == overdueStatus)
        return true;
    // An account without a due date is never overdue, and one due today is not overdue yet.
    return line.status == pendingStatus && line.dueDate && *line.dueDate < today;
}

QString statusLabel(Kind kind, const QString &status)
{
    if (status == pendingStatus)
        return QStringLiteral("Pendente");
    if (status == settledStatus(kind))
        return kind == Kind::Payable ? QStringLiteral("Paga") : QStringLiteral("Recebida");
    if (status == overdueStatus)
        return QStringLiteral("Vencida");
    if (status == QLatin1String("canceled"))
        return QStringLiteral("Cancelada");
    // An unknown status is shown as stored.
    return status;
}

QString shownStatus(Kind kind, const AccountLine &line, const QDate &today)
{
    // The overdue label is chosen by isOverdue, so a pending account past its date reads
    // "Vencida".
    return isOverdue(line, today) ? statusLabel(kind, overdueStatus)
                                  : statusLabel(kind, line.status);
}

QString amountText(const AccountLine &line, bool salariesShown)
{
    if (line.salary && !salariesShown)
        return QString::fromUtf8(maskedAmount);
    return formatMoney(line.amount);
}

bool hasActions(Kind kind, const QString &status)
{
    return status == pendingStatus || status == settledStatus(kind);
}

ListItem accountRow(Kind kind, const AccountLine &line, bool salariesShown, const QDate &today)
{
    // Settled wins over overdue for the icon and tones; any other status that is neither, such as
    // "canceled", gets the clock, a warning tone and a neutral amount.
    const bool settled = line.status == settledStatus(kind);
    const bool overdue = isOverdue(line, today);

    ListItem item;
    item.id = line.id;
    item.title = line.description;
    item.iconName = settled   ? QStringLiteral("check_circle")
                    : overdue ? QStringLiteral("warning")
                              : QStringLiteral("schedule");
    item.iconTone = settled ? ListTone::Success : overdue ? ListTone::Error : ListTone::Warning;
    const QString noParty
        = kind == Kind::Payable ? QStringLiteral("Sem fornecedor") : QStringLiteral("Sem cliente");
    // A missing party shows as "Sem fornecedor" or "Sem cliente" by kind.
    QString subtitle = line.partyName.value_or(noParty);
    if (line.categoryName)
        subtitle += QStringLiteral(" • ") + *line.categoryName;
    if (line.dueDate)
        subtitle += QStringLiteral(" • Vence ") + formatDate(line.dueDate);
    // The line break puts the status word on its own second line under the party, category and
    // date.
    item.subtitle = subtitle + QLatin1Char('\n') + shownStatus(kind, line, today);
    if (overdue)
        item.subtitleTone = ListTone::Error;
    item.trailingText = amountText(line, salariesShown);
    item.trailingTone = settled ? ListTone::Success : overdue ? ListTone::Error : ListTone::Neutral;
    return item;
}

} // namespace account_rows
