#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class QTimer;

// A Material circular progress indicator. Indeterminate by default: an arc that grows, shrinks
// and turns, animated only while visible. Diameter, stroke and colour are settable (the splash
// uses a white 48 px one with a 5 px stroke).
class CircularProgress : public QWidget
{
    Q_OBJECT

public:
    explicit CircularProgress(QWidget *parent = nullptr);

    int diameter() const;
    void setDiameter(int diameter);
    qreal strokeWidth() const;
    void setStrokeWidth(qreal width);
    QColor color() const;
    void setColor(const QColor &color);

    // A fraction from 0 to 1 makes it determinate; nullopt makes it indeterminate again.
    void setValue(std::optional<qreal> value);
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    QColor m_color;
    std::optional<qreal> m_value;
    qreal m_strokeWidth = 4.0;
    int m_diameter = 40;
};
