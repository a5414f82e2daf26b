/*
 * Shows a form's effective instant as a list row and lets the user set it through a date picker
 * followed by a time picker. Until an instant is set the subtitle reads "Agora (padrão)".
 */
#include "features/stock/effective_instant_row.h"

#include "features/stock/stock_form_rules.h"
#include "shared/utils/formats.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QPointer>

EffectiveInstantRow::EffectiveInstantRow(QWidget *parent, const QString &title)
    : ListRow(title, QStringLiteral("Agora (padrão)"), parent)
{
    setLeadingIconName(QStringLiteral("event"));
    setClickable(true);
    // The task pick() returns is not kept; the coroutine runs on its own and guards itself.
    connect(this, &ListRow::clicked, this, [this] { pick(); });
}

void EffectiveInstantRow::setInstant(const std::optional<QDateTime> &instant)
{
    m_instant = instant;
    // Emits on every call, whether or not the instant changed.
    setSubtitle(instant ? formatDateTime(instant) : QStringLiteral("Agora (padrão)"));
    emit instantChanged();
}

QCoro::Task<void> EffectiveInstantRow::pick()
{
    // The pickers cover the window, so the row cannot be clicked again while they are open.
    QPointer<EffectiveInstantRow> self(this);
    // The pickers start on the chosen instant, or on now when none is set yet.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = m_instant.value_or(now);
    const QDate today = now.date();
    // The allowed date range comes from the form rules and is measured from today.
    const QDate first = stock_form_rules::firstEffectiveDate(today);
    const QDate last = stock_form_rules::lastEffectiveDate(today);
    const QDate startDate = start.date();
    const std::optional<QDate> date = co_await DatePickerDialog::pick(this, startDate, first, last);
    // The row may be destroyed while the dialog is open; touching it afterwards would use freed
    // memory.
    if (!self)
        co_return;
    if (!date)
        co_return;
    const QTime startTime = start.time();
    const std::optional<QTime> time = co_await TimePickerDialog::pick(this, startTime);
    // The time's result, even none, goes to pickedInstant along with the previous instant and now;
    // nothing is set if the row is gone.
    if (self)
        setInstant(stock_form_rules::pickedInstant(m_instant, now, date, time));
}
