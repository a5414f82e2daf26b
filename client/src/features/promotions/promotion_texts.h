#pragma once

#include <QDateTime>
#include <QString>

struct Promotion;

// What a row of the promotions list says, as pure functions of the promotion and the instant
// the list was drawn.

// A percentage as people write it: "10" when whole, else with a decimal comma ("7,5").
QString percentText(double percent);

// "R$ 2,50 de desconto" or "7,5% de desconto".
QString promotionDiscountText(const Promotion &promotion);
// "Todos os produtos", the products' names, or "Nenhum produto vinculado".
QString promotionScopeText(const Promotion &promotion);
// The period and the state at `now`: "Vigência ilimitada • vigente", "a partir de 05/03/2025 •
// inativa", "05/03/2025 → 10/03/2025 • aguardando/encerrada".
QString promotionPeriodText(const Promotion &promotion, const QDateTime &now);
// Active and valid at `now`: the row's tag is green.
bool promotionIsRunning(const Promotion &promotion, const QDateTime &now);
