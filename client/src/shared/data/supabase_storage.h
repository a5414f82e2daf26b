#pragma once

#include "shared/data/storage_bucket.h"

class SupabaseClient;

// Entry to the backend's object storage: storage().from("photos").
class SupabaseStorage
{
public:
    explicit SupabaseStorage(SupabaseClient *client);

    StorageBucket from(const QString &bucket) const;

private:
    SupabaseClient *m_client;
};
