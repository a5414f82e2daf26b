#pragma once

#include <QVariant>

#include <coroutine>
#include <memory>
#include <vector>

namespace detail {

struct AsyncResultState
{
    bool finished = false;
    QVariant value;
    std::vector<std::coroutine_handle<>> waiters;
};

} // namespace detail

// The awaitable outcome of something that finishes later: a pushed page, a dialog, a sheet.
// `co_await navigator->push(page)` gives the value the page finished with (null when it was
// closed without one). Copies share the same outcome, and dropping it without awaiting is fine.
class AsyncResult
{
public:
    // An outcome that is already there, with a null value.
    AsyncResult();

    bool isFinished() const;
    QVariant value() const;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting);
    QVariant await_resume() const;

private:
    friend class AsyncResultSource;
    explicit AsyncResult(std::shared_ptr<detail::AsyncResultState> state);

    std::shared_ptr<detail::AsyncResultState> m_state;
};
