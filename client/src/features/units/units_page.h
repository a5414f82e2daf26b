#pragma once

#include "features/sectors/register_screen.h"
#include "shared/models/catalog_registers.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class RegisterSection;
class SessionProvider;
class UnitsRepository;

// The units screen of the settings hub: the organization's own units, which are created,
// edited, switched between active and inactive and deleted here, above the backend's standard
// units, which are shown read-only. The hub decides who may open it; the backend refuses the
// writes of anyone else.
class UnitsPage : public RegisterScreen
{
    Q_OBJECT

public:
    // Without a repository, the program's own.
    UnitsPage(QString title, SessionProvider &session,
              std::shared_ptr<UnitsRepository> repository = {}, QWidget *parent = nullptr);

    QCoro::Task<void> load() override;

    RegisterSection *ownSection() const { return m_own; }
    RegisterSection *standardSection() const { return m_standard; }

    // The row actions, as their buttons run them; failures end in a snack bar.
    QCoro::Task<void> add();
    QCoro::Task<void> edit(Unit unit);
    QCoro::Task<void> toggleStatus(Unit unit);
    QCoro::Task<void> remove(Unit unit);

    // "Permite decimal" or "Somente inteiro", and " • Inativa" for an inactive unit.
    static QString rowSubtitle(const Unit &unit);

private:
    QWidget *makeRow(const Unit &unit);
    void showUnits(const QList<Unit> &units);

    SessionProvider &m_session;
    std::shared_ptr<UnitsRepository> m_repository;
    RegisterSection *m_own = nullptr;
    RegisterSection *m_standard = nullptr;
};
