/*
 * Hands out bucket handles bound to the same client pointer; no request is made here.
 */
#include "shared/data/supabase_storage.h"

SupabaseStorage::SupabaseStorage(SupabaseClient *client)
    : m_client(client)
{}

StorageBucket SupabaseStorage::from(const QString &bucket) const
{
    return StorageBucket(m_client, bucket);
}
