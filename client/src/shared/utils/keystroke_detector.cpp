/*
 * Collects the times of the current run of key presses, each stamped by the injected clock or by a
 * given instant. When the gap between two keys is above maxGapMs, the old run is dropped and a new
 * one starts.
 */
#include "shared/utils/keystroke_detector.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

qint64 steadyMilliseconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

} // namespace

KeystrokeDetector::KeystrokeDetector(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds))
{}

void KeystrokeDetector::registerKey()
{
    registerKeyAt(m_clock());
}

void KeystrokeDetector::registerKey(const QDateTime &time)
{
    registerKeyAt(time.toMSecsSinceEpoch());
}

void KeystrokeDetector::reset()
{
    m_times.clear();
}

void KeystrokeDetector::registerKeyAt(qint64 milliseconds)
{
    // Keys at 0, 30 and 100 ms: 100 - 30 = 70 exceeds 50, so the run restarts as [100].
    if (!m_times.isEmpty() && milliseconds - m_times.last() > maxGapMs)
        m_times.clear();
    m_times.append(milliseconds);
}
