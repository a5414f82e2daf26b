#include "shared/repositories/base_repository.h"

#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"
#include "shared/services/load_guard.h"

BaseRepository::BaseRepository(SupabaseClient *client)
    : m_client(client)
{}

SupabaseClient &BaseRepository::client() const
{
    return m_client ? *m_client : SupabaseBootstrap::client();
}

QCoro::Task<QJsonValue> BaseRepository::rpcValue(QString name, QJsonObject params) const
{
    SupabaseClient &backend = client();
    co_return co_await guardLoad(backend.rpc(std::move(name), std::move(params)));
}
