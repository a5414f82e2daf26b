/*
 * Keeps the entry form's "create payable" choice in QSettings under a single key, reading true
 * when nothing is stored. The overloads taking a QSettings let callers supply their own store, and
 * each write syncs at once.
 */
#include "features/stock/stock_entry_preferences.h"

#include <QSettings>

namespace {

const QString createPayableKey = QStringLiteral("stock_entry_create_payable");

} // namespace

bool StockEntryPreferences::createPayable()
{
    const QSettings settings;
    return createPayable(settings);
}

bool StockEntryPreferences::createPayable(const QSettings &settings)
{
    return settings.value(createPayableKey, true).toBool();
}

void StockEntryPreferences::setCreatePayable(bool value)
{
    QSettings settings;
    setCreatePayable(settings, value);
}

void StockEntryPreferences::setCreatePayable(QSettings &settings, bool value)
{
    settings.setValue(createPayableKey, value);
    settings.sync();
}
