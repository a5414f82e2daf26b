#pragma once

#include "features/shell/shell_access.h"

#include <QList>
#include <QString>

// One card of the settings hub: what it shows and the count it may carry.
struct HubTile
{
    // Names the page the card opens.
    QString id;
    QString icon;
    QString title;
    QString subtitle;
    // Empty for a card without a count.
    QString countKey;
};

// The cards the user may use, in the hub's order. Registers whose pages do not exist yet have
// no card: a card always leads somewhere.
QList<HubTile> hubTiles(const ShellAccess &access);
