#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>

class QDateTime;

// Tells a keyboard-emulating barcode scanner, whose keys arrive in fast bursts, from typing.
class KeystrokeDetector
{
public:
    static constexpr qint64 maxGapMs = 50;
    static constexpr int minKeys = 4;

    // Milliseconds on any steady scale; tests pass a fake one.
    using Clock = std::function<qint64()>;

    explicit KeystrokeDetector(Clock clock = {});

    // Records a key press now, or at the given time.
    void registerKey();
    void registerKey(const QDateTime &time);
    void reset();

    // True when the keys of the current burst are enough to come from a scanner.
    bool isScannerBurst() const { return m_times.size() >= minKeys; }
    int burstLength() const { return static_cast<int>(m_times.size()); }

private:
    void registerKeyAt(qint64 milliseconds);

    Clock m_clock;
    QList<qint64> m_times;
};
