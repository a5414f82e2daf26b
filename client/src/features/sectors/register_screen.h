#pragma once

#include "shared/navigation/page.h"
#include "shared/widgets/page_cycle.h"

#include <QCoroTask>

#include <memory>

class LoadErrorView;
class QStackedWidget;
class RegisterSection;

// Base of the register screens (sectors, units): the app bar with the title the settings hub
// gives, a progress circle while loading, the failed-load view, and otherwise a scrollable
// column of sections. Writes run through one cycle: the work, then a reload, or the failure
// in a snack bar.
class RegisterScreen : public Page
{
    Q_OBJECT

public:
    // Reads the screen's lists again; never throws.
    virtual QCoro::Task<void> load() = 0;

    bool isLoading() const { return m_loading; }
    LoadErrorView *loadError() const { return m_error; }

signals:
    void loaded();
    // An action finished (successfully or not) and the screen shows its outcome.
    void actionFinished();

protected:
    explicit RegisterScreen(const QString &title, QWidget *parent = nullptr);

    void addSection(RegisterSection *section);
    void showLoading();
    // Reads under the screen's load cycle: a newer load makes the older stale, and a failure
    // goes into the failed-load view.
    PageLoad &loads() const { return *m_loads; }
    // After a read: shows a failed load, and says whether the rows came for the screen to show
    // them (a stale read shows nothing).
    bool rowsCame(PageLoad::Outcome outcome);
    void showSections();

    // Awaits the write and reloads, or shows its failure. `repository` is the one the work
    // runs in: it is kept alive until the work ends, even if the screen goes.
    QCoro::Task<void> write(QCoro::Task<void> work, std::shared_ptr<const void> repository);

private:
    QStackedWidget *m_stack = nullptr;
    LoadErrorView *m_error = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
    QWidget *m_sections = nullptr;
    bool m_loading = false;
};
