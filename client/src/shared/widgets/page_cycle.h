#pragma once

#include "shared/errors/map_error.h"
#include "shared/widgets/load_error_view.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

// The read cycle of a page that lists rows: each load takes a new generation number, so when
// searches typed quickly overlap only the newest load shows its outcome; a failure goes, as
// mapError words it, into the page's failed-load view. It is a child of the page, so a page
// closed during a load simply ends the cycle.
class PageLoad : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Stale,  // a newer load started, or the page went away: touch nothing of it
        Failed, // the error view holds the message; the page shows it
        Loaded, // the rows are in `result`
    };

    PageLoad(QWidget *page, LoadErrorView *errorView);

    // Awaits `read` (already started) and stores its rows in `result`, a variable of the
    // caller's own coroutine. `owner` (the repository the read runs in) is kept alive until the
    // read ends, even if the page goes. Never throws.
    template <typename T>
    QCoro::Task<Outcome> run(QCoro::Task<T> read, std::shared_ptr<const void> owner, T &result)
    {
        const QPointer<PageLoad> self(this);
        const quint64 generation = ++m_generation;
        std::exception_ptr failure;
        try {
            T rows = co_await std::move(read);
            if (self && generation == m_generation)
                result = std::move(rows);
        } catch (...) {
            failure = std::current_exception();
        }
        owner.reset();
        if (!self || generation != m_generation)
            co_return Outcome::Stale;
        if (failure) {
            m_errorView->setMessage(mapError(failure).message());
            co_return Outcome::Failed;
        }
        co_return Outcome::Loaded;
    }

    // Turns every load under way stale, as for a page that no longer may list anything.
    void cancel() { ++m_generation; }

private:
    QPointer<LoadErrorView> m_errorView;
    quint64 m_generation = 0;
};

// The write cycle of a page that lists rows (a row's action, a dialog's save): await the work,
// show its failure, as mapError words it, in a snack bar of the page's window, and reload the
// list. Both it and the page may go away while the work runs; then nothing more happens.
class PageWrite : public QObject
{
    Q_OBJECT

public:
    using Reload = std::function<QCoro::Task<void>()>;

    enum class When {
        Succeeded, // a refused write changed nothing: the rows stay
        Always,    // the rows may differ anyway (a switch to put back, half a save kept)
        Never,     // the page reloads by itself, if at all
    };

    enum class Outcome {
        Succeeded,
        Failed, // shown in a snack bar
        Closed, // the page went away meanwhile: touch nothing of it
    };

    // `reload` makes the page's load task; it is not a coroutine itself.
    PageWrite(QWidget *page, Reload reload);

    // Awaits `work` (already started); `owner` is kept alive until the work ends. Never throws.
    QCoro::Task<Outcome> run(QCoro::Task<void> work, std::shared_ptr<const void> owner,
                             When reload = When::Succeeded);
    // Shows a failure caught outside the cycle, then reloads as `run` would.
    QCoro::Task<Outcome> finish(std::exception_ptr failure, When reload = When::Succeeded);

signals:
    // A write ended (successfully or not) and the page shows its outcome.
    void finished();

private:
    QWidget *m_page;
    Reload m_reload;
};
