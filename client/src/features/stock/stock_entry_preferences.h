#pragma once

class QSettings;

// What the entry form keeps on this computer between entries: whether a purchase is booked as
// accounts payable. A first run books them.
class StockEntryPreferences
{
public:
    static bool createPayable();
    static bool createPayable(const QSettings &settings);
    static void setCreatePayable(bool value);
    static void setCreatePayable(QSettings &settings, bool value);
};
