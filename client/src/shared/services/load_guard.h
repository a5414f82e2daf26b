#pragma once

#include "shared/errors/timeout_error.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// Signals once, when an operation finishes or its time runs out, whichever comes first.
class LoadRace : public QObject
{
    Q_OBJECT

public:
    void settle();
    bool isSettled() const { return m_settled; }

signals:
    void settled();

private:
    bool m_settled = false;
};

namespace loadguard {

template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template<>
struct Outcome<void>
{
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<void> runInto(QCoro::Task<T> operation, std::shared_ptr<Outcome<T>> outcome,
                          QPointer<LoadRace> race)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await operation;
        else
            outcome->value.emplace(co_await operation);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (race)
        race->settle();
}

} // namespace loadguard

// How long a load may take before the user is told it timed out; far below the transfer
// limit, so a stalled backend does not hold a waiting page for half a minute.
inline constexpr std::chrono::milliseconds loadTimeLimit = std::chrono::seconds(10);

// The same operation with a time limit (10 s for loads): when the limit passes first, the
// result is a TimeoutError. The operation itself is not cancelled; its late result is dropped.
template <typename T>
QCoro::Task<T> guardLoad(QCoro::Task<T> operation, std::chrono::milliseconds limit = loadTimeLimit)
{
    auto outcome = std::make_shared<loadguard::Outcome<T>>();
    const auto race = std::make_unique<LoadRace>();
    QTimer::singleShot(limit, race.get(), &LoadRace::settle);
    // Runs on by itself when the time runs out first.
    loadguard::runInto(std::move(operation), outcome, QPointer<LoadRace>(race.get()));
    // Nothing can settle the race between here and the wait: both ways need the event loop.
    if (!outcome->done)
        co_await qCoro(race.get(), &LoadRace::settled);
    if (!outcome->done)
        throw TimeoutError(QStringLiteral("load timed out after %1 ms").arg(limit.count()));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}
