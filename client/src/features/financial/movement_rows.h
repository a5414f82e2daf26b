#pragma once

#include "shared/widgets/list_item.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct FinancialMovement;

// What the movements tab and the movement detail say of one movement, apart from the widgets so
// it can be checked without a backend.
namespace movement_rows {

// "+R$ 10,00" for money in, "-R$ 10,00" for money out.
QString signedAmount(const FinancialMovement &movement);
// "Postada", "Estornada", "Pendente", "Cancelada"; any other status as stored.
QString statusLabel(const QString &status);
// "Manual", "Venda", "Entrada de estoque", ...; any other origin as stored.
QString originLabel(const QString &origin);
// A sale still to be paid whose due date is before the local day of `now`.
bool isOverdueSale(const FinancialMovement &movement, const QDateTime &now);
// A pending sale is settled from its row ("Receber pagamento"); every other row opens the
// detail.
bool isPendingSale(const FinancialMovement &movement);

// The row of the movements list at `now`: a clock (pending) or an arrow (in, out) on a tinted
// circle; the description over the category, supplier and customer and, on a second line, the
// due date or the instant; the signed amount at the end, struck through once reversed.
ListItem movementRow(const FinancialMovement &movement, const QDateTime &now);

// The label and value rows of the movement detail, in order; the due date, payment, note and
// reference only when the movement has them (the payment only for a sale).
QList<QPair<QString, QString>> detailFields(const FinancialMovement &movement);

} // namespace movement_rows
