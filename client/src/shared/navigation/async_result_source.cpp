/*
 * The completing side of the state it shares with every AsyncResult it hands out. finish records
 * the value once, marks the state finished and resumes each waiter.
 */
#include "shared/navigation/async_result_source.h"

#include <QCoreApplication>
#include <QMetaObject>

AsyncResultSource::AsyncResultSource()
    : m_state(std::make_shared<detail::AsyncResultState>())
{
}

AsyncResult AsyncResultSource::result() const
{
    return AsyncResult(m_state);
}

bool AsyncResultSource::isFinished() const
{
    return m_state->finished;
}

void AsyncResultSource::finish(const QVariant &value)
{
    if (m_state->finished)
        return;
    m_state->finished = true;
    m_state->value = value;
    std::vector<std::coroutine_handle<>> waiters;
    // The list is taken out before any resume, and finished is already true, so a later await does
    // not suspend and nothing is added to the list being walked.
    waiters.swap(m_state->waiters);
    QCoreApplication *app = QCoreApplication::instance();
    for (std::coroutine_handle<> waiter : waiters) {
        if (app)
            QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        else
            waiter.resume();
    }
}
