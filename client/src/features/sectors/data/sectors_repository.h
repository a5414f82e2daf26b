#pragma once

#include "shared/models/catalog_registers.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// Product sectors and withdrawal sectors: both tables have the same shape, and every operation
// is told which one it works on. Inserts and updates go straight to the tables, where the
// backend's row rules decide who may write; deletion is the backend's procedure, which also
// unlinks the products of a product sector.
class SectorsRepository : public BaseRepository
{
public:
    explicit SectorsRepository(SupabaseClient *client = nullptr);

    // Every status, by name.
    virtual QCoro::Task<QList<Sector>> list(bool productSector) const;
    virtual QCoro::Task<void> create(bool productSector, QString name,
                                     QString organizationId) const;
    virtual QCoro::Task<void> update(QString id, bool productSector, QString name,
                                     QString status) const;
    virtual QCoro::Task<void> remove(QString sectorId, bool productSector) const;

    static QString tableOf(bool productSector);
};
