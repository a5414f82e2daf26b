#pragma once

#include "shared/models/catalog_registers.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// What a supplier's form saves: texts trimmed, absent ones none; the document is its digits,
// possibly empty (the backend stores an empty one as none).
struct SupplierFields
{
    QString name = {};
    std::optional<QString> tradeName = {};
    QString document = {};
    std::optional<QString> phone = {};
    std::optional<QString> email = {};
    std::optional<QString> address = {};
    std::optional<QString> notes = {};

    friend bool operator==(const SupplierFields &, const SupplierFields &) = default;
};

// Suppliers of the organization: read from the table, written only through the backend's
// procedures, which check the permission and the document.
class SuppliersRepository : public BaseRepository
{
public:
    explicit SuppliersRepository(SupabaseClient *client = nullptr);

    // By name. The search matches the accent-free name or trade name, or the exact document;
    // an empty status lists both.
    virtual QCoro::Task<QList<Supplier>> list(QString search, QString status) const;
    // The new supplier's id.
    virtual QCoro::Task<QString> create(SupplierFields fields) const;
    virtual QCoro::Task<void> update(QString supplierId, SupplierFields fields) const;
    virtual QCoro::Task<void> setStatus(QString status, QString supplierId) const;
    // None clears the photo.
    virtual QCoro::Task<void> setPhoto(std::optional<QString> photoPath, QString supplierId) const;
    virtual QCoro::Task<void> remove(QString supplierId) const;

    // The disjunction the search adds, or none for a term that normalizes to nothing.
    static std::optional<QString> searchFilter(const QString &search);
};
