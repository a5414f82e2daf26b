#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

// Calls back once a second while started. The code-resend countdown runs on it, and its tests
// drive a ticker of their own instead of waiting minutes of real time.
class SecondTicker
{
public:
    virtual ~SecondTicker() = default;

    // Replaces any running count.
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // The real one: a one-second periodic timer.
    static std::unique_ptr<SecondTicker> create();
};
