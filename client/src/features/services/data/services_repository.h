#pragma once

#include "shared/models/service.h"
#include "shared/repositories/base_repository.h"

#include <QList>
#include <QString>

#include <optional>

// What the service form sends when creating or editing a service; texts already trimmed, none
// for an empty document or notes.
struct ServiceInput
{
    QString name;
    double salePrice = 0;
    double costPrice = 0;
    std::optional<QString> document;
    std::optional<QString> notes;
    std::optional<QString> photoPath;
};

// The services pages' one way to the backend: a table read and a procedure for every write. The
// backend scopes every row to the organization and checks register_sales on each write.
class ServicesRepository : public BaseRepository
{
public:
    explicit ServicesRepository(SupabaseClient *client = nullptr);

    // By name; an empty status lists every status, an empty search every name. The search
    // matches the name only, without accents.
    QCoro::Task<QList<Service>> list(QString status = {}, QString search = {}) const;
    // The new service's id.
    QCoro::Task<QString> create(ServiceInput input) const;
    QCoro::Task<void> update(QString serviceId, ServiceInput input) const;
    // "active" or "inactive".
    QCoro::Task<void> setStatus(QString serviceId, QString status) const;
    QCoro::Task<void> remove(QString serviceId) const;
    // Zeros when the backend returns no row.
    QCoro::Task<ServiceTotals> totals(QString serviceId) const;
};
