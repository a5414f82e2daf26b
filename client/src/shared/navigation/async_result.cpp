/*
 * The awaiting side of a shared AsyncResultState. Every copy holds the same state, await_ready
 * reports whether it has finished, await_suspend queues the coroutine for
 * AsyncResultSource::finish, and await_resume and value read the stored value.
 */
#include "shared/navigation/async_result.h"

AsyncResult::AsyncResult()
    : m_state(std::make_shared<detail::AsyncResultState>())
{
    // Default-constructed results are already finished, so co_await on them does not suspend.
    m_state->finished = true;
}

AsyncResult::AsyncResult(std::shared_ptr<detail::AsyncResultState> state)
    : m_state(std::move(state))
{
}

bool AsyncResult::isFinished() const
{
    return m_state->finished;
}

QVariant AsyncResult::value() const
{
    return m_state->value;
}

bool AsyncResult::await_ready() const noexcept
{
    return m_state->finished;
}

void AsyncResult::await_suspend(std::coroutine_handle<> awaiting)
{
    m_state->waiters.push_back(awaiting);
}

QVariant AsyncResult::await_resume() const
{
    return m_state->value;
}
