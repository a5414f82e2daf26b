#pragma once

#include "shared/errors/map_error.h"

#include "support/task_runner.h"

#include <QCoroTask>
#include <QString>

namespace testsupport {

// The message a page would show for what the task raised; empty when it succeeded.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return mapError(std::current_exception()).message();
    }
    return {};
}

} // namespace testsupport
