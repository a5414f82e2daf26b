#pragma once

#include "shared/models/catalog_registers.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class LoadErrorView;
class QStackedWidget;
class RegisterSection;
class SectorsRepository;
class SessionProvider;

// The sectors screen of the settings hub: product sectors and withdrawal sectors, each in its
// section, created, renamed, switched between active and inactive and deleted here. The hub
// decides who may open it; the backend refuses the writes of anyone else.
class SectorsPage : public Page
{
    Q_OBJECT

public:
    // Without a repository, the program's own.
    SectorsPage(QString title, SessionProvider &session,
                std::shared_ptr<SectorsRepository> repository = {}, QWidget *parent = nullptr);

    // Reads both lists again; never throws.
    QCoro::Task<void> load();

    bool isLoading() const { return m_loading; }
    RegisterSection *section(bool productSector) const;
    LoadErrorView *loadError() const { return m_error; }

    // The row actions, as their buttons run them; failures end in a snack bar.
    QCoro::Task<void> add(bool productSector);
    QCoro::Task<void> edit(Sector sector);
    QCoro::Task<void> toggleStatus(Sector sector);
    QCoro::Task<void> remove(Sector sector);

signals:
    void loaded();
    // An action finished (successfully or not) and the screen shows its outcome.
    void actionFinished();

private:
    QWidget *makeRow(const Sector &sector);
    void showSectors(const QList<Sector> &products, const QList<Sector> &withdrawals);
    // Runs one write and reloads; a failure goes to a snack bar.
    QCoro::Task<void> write(QCoro::Task<void> work);

    SessionProvider &m_session;
    std::shared_ptr<SectorsRepository> m_repository;
    QStackedWidget *m_stack = nullptr;
    LoadErrorView *m_error = nullptr;
    RegisterSection *m_products = nullptr;
    RegisterSection *m_withdrawals = nullptr;
    bool m_loading = false;
};
