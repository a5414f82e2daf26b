#pragma once

#include "shared/navigation/async_result.h"

// The completing side of an AsyncResult, held by whatever decides the outcome (the navigator
// for each page, an overlay for itself).
class AsyncResultSource
{
public:
    AsyncResultSource();

    AsyncResult result() const;
    bool isFinished() const;

    // The first call decides the value; later calls are ignored. Waiting coroutines resume
    // from the event loop, never inside this call: the finisher is usually in the middle of
    // tearing a page or dialog down.
    void finish(const QVariant &value);

private:
    std::shared_ptr<detail::AsyncResultState> m_state;
};
