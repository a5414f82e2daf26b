#pragma once

#include "features/sales/data/store_data.h"
#include "shared/repositories/base_repository.h"

// The store's receipt data in the organization's settings. Receipts only read it; the store
// data page writes it.
class StoreDataRepository : public BaseRepository
{
public:
    explicit StoreDataRepository(SupabaseClient *client = nullptr);

    // The organization's row must be visible: its absence is the backend's PGRST116 error.
    QCoro::Task<StoreData> load(QString organizationId) const;
};
