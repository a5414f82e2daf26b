/*
 * Runs PageWrite's coroutines: run awaits the work, catching any exception instead of letting it
 * escape, and passes the captured failure to finish, which shows it, reloads when asked and emits
 * finished. Each step after an await checks a QPointer to this object, which the page owns and may
 * destroy meanwhile.
 */
#include "shared/widgets/page_cycle.h"

#include "shared/widgets/snack_bar.h"

#include <QWidget>

PageLoad::PageLoad(QWidget *page, LoadErrorView *errorView)
    : QObject(page)
    , m_errorView(errorView)
{}

PageWrite::PageWrite(QWidget *page, Reload reload)
    : QObject(page)
    , m_page(page)
    , m_reload(std::move(reload))
{}

QCoro::Task<PageWrite::Outcome> PageWrite::run(QCoro::Task<void> work,
                                               std::shared_ptr<const void> owner, When reload)
{
    const QPointer<PageWrite> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // Released before finishing, so the owner is not kept alive through the reload.
    owner.reset();
    if (!self)
        co_return Outcome::Closed;
    co_return co_await finish(failure, reload);
}

QCoro::Task<PageWrite::Outcome> PageWrite::finish(std::exception_ptr failure, When reload)
{
    const QPointer<PageWrite> self(this);
    if (failure)
        SnackBar::showMessage(m_page, mapError(failure).message());
    // With When::Never, or When::Succeeded after a failure, the rows are left as they are.
    if (reload == When::Always || (reload == When::Succeeded && !failure))
        co_await m_reload();
    // The reload may outlast the page, and this object with it.
    if (!self)
        co_return Outcome::Closed;
    emit finished();
    co_return failure ? Outcome::Failed : Outcome::Succeeded;
}
