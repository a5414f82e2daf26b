#pragma once

#include "shared/models/catalog_registers.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Units of measure: the backend's standard ones, shared and read-only, and the organization's
// own, which are inserted and updated straight in the table (the backend's row rules decide
// who may) and deleted by the backend's procedure.
class UnitsRepository : public BaseRepository
{
public:
    explicit UnitsRepository(SupabaseClient *client = nullptr);

    // Standard and own units, every status, by name.
    virtual QCoro::Task<QList<Unit>> list() const;
    virtual QCoro::Task<void> create(bool allowsDecimal, QString name, QString organizationId,
                                     std::optional<QString> symbol) const;
    virtual QCoro::Task<void> update(bool allowsDecimal, QString id, QString name, QString status,
                                     std::optional<QString> symbol) const;
    virtual QCoro::Task<void> remove(QString unitId) const;
};
