#pragma once

#include "shared/repositories/base_repository.h"

#include <QHash>
#include <QStringList>

// The live counts on the settings hub's cards, one per count key ("sectors", "suppliers" ...).
class HubCountsRepository : public BaseRepository
{
public:
    explicit HubCountsRepository(SupabaseClient *client = nullptr);

    // The count of every requested key this repository knows; a key whose count fails is left
    // out, so its card simply shows no number.
    virtual QCoro::Task<QHash<QString, qint64>> loadCounts(QStringList keys) const;
};
