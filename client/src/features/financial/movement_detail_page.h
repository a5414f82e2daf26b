#pragma once

#include "features/financial/data/financial_records.h"
#include "shared/navigation/page.h"

class AppBar;
class QLabel;

// "Detalhes da movimentação": every field of one movement, read-only. Movements are never
// edited from here; the backend's own operations settle, reverse and cancel them.
class MovementDetailPage : public Page
{
    Q_OBJECT

public:
    explicit MovementDetailPage(FinancialMovement movement, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_appBar; }
    QLabel *amountLabel() const { return m_amount; }
    // The value shown beside `label`, empty when the row is not shown.
    QString valueOf(const QString &label) const;

private:
    FinancialMovement m_movement;
    AppBar *m_appBar = nullptr;
    QLabel *m_amount = nullptr;
};
