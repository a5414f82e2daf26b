#pragma once

#include "shared/widgets/list_row.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <optional>

// The "Data efetiva" row of the stock forms (and "Data da movimentação" of the movement form):
// "Agora (padrão)" until an instant is chosen, then that date and time. Clicking it picks a
// date, then a time; the instant has no zone, the backend reads it in the organization's.
class EffectiveInstantRow : public ListRow
{
    Q_OBJECT

public:
    explicit EffectiveInstantRow(QWidget *parent = nullptr,
                                 const QString &title = QStringLiteral("Data efetiva"));

    // None means now.
    const std::optional<QDateTime> &instant() const { return m_instant; }
    void setInstant(const std::optional<QDateTime> &instant);

    // Cancelling the date leaves the instant as it was.
    QCoro::Task<void> pick();

signals:
    void instantChanged();

private:
    std::optional<QDateTime> m_instant;
};
