#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class QTimer;

// A Material 3 linear progress indicator: a 4 px bar across its width. Determinate with a
// fraction (the indicator, a gap, the remaining track and a stop dot at its end);
// indeterminate by default, two segments travelling along the track, animated only while
// visible.
class LinearProgress : public QWidget
{
    Q_OBJECT

public:
    explicit LinearProgress(QWidget *parent = nullptr);

    // A fraction from 0 to 1 makes it determinate; nullopt makes it indeterminate again.
    void setValue(std::optional<qreal> value);
    std::optional<qreal> value() const;
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    std::optional<qreal> m_value;
};
