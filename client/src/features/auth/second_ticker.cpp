/*
 * Supplies the real SecondTicker: a QTimer firing every 1000 ms that calls whichever callback was
 * given last.
 */
#include "features/auth/second_ticker.h"

#include <QTimer>

namespace {

class TimerTicker final : public SecondTicker
{
public:
    TimerTicker() { m_timer.setInterval(1000); }

    void start(std::function<void()> onTick) override
    {
        m_timer.stop();
        // Drops every earlier connection from the timer, so after a restart only the newest
        // callback runs.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTick));
        m_timer.start();
    }

    void stop() override { m_timer.stop(); }
    bool isRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<SecondTicker> SecondTicker::create()
{
    return std::make_unique<TimerTicker>();
}
