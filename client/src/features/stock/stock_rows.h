#pragma once

#include "shared/widgets/list_item.h"

struct StockEntry;
struct StockMovement;

// The rows of the stock page's three tabs, apart from the page so what each row says and offers
// can be checked without a backend.
namespace stock_rows {

// The keys the rows' reversal buttons send back.
inline constexpr char cancelEntryKey[] = "cancel_entry";
inline constexpr char reverseExitKey[] = "reverse_exit";

// Name (" (cancelada)" and a grey badge when cancelled), quantity × unit cost and supplier over
// the date; at the end the reversal button when `mayReverse` and the entry is active, else the
// total.
ListItem entryRow(const StockEntry &entry, bool mayReverse);
// Name, quantity and withdrawal sector over the date; the reversal button when `mayReverse`
// and no sale made the exit.
ListItem exitRow(const StockMovement &exit, bool mayReverse);
// Name and the signed difference over the date, with a green plus or an orange minus badge.
ListItem adjustmentRow(const StockMovement &adjustment);

} // namespace stock_rows
