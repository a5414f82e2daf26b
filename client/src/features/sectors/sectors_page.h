#pragma once

#include "features/sectors/register_screen.h"
#include "shared/models/catalog_registers.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class RegisterSection;
class SectorsRepository;
class SessionProvider;

// The sectors screen of the settings hub: product sectors and withdrawal sectors, each in its
// section, created, renamed, switched between active and inactive and deleted here. The hub
// decides who may open it; the backend refuses the writes of anyone else.
class SectorsPage : public RegisterScreen
{
    Q_OBJECT

public:
    // Without a repository, the program's own.
    SectorsPage(QString title, SessionProvider &session,
                std::shared_ptr<SectorsRepository> repository = {}, QWidget *parent = nullptr);

    // Reads both lists at once.
    QCoro::Task<void> load() override;

    RegisterSection *section(bool productSector) const;

    // The row actions, as their buttons run them; failures end in a snack bar.
    QCoro::Task<void> add(bool productSector);
    QCoro::Task<void> edit(Sector sector);
    QCoro::Task<void> toggleStatus(Sector sector);
    QCoro::Task<void> remove(Sector sector);

private:
    QWidget *makeRow(const Sector &sector);
    void showSectors(const QList<Sector> &products, const QList<Sector> &withdrawals);

    SessionProvider &m_session;
    std::shared_ptr<SectorsRepository> m_repository;
    RegisterSection *m_products = nullptr;
    RegisterSection *m_withdrawals = nullptr;
};
