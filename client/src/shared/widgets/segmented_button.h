#pragma once

#include <QWidget>

// A Material 3 single-select segmented button: two to five equal segments in one outlined,
// fully rounded container; the selected one is tinted and shows a check mark (or its icon).
class SegmentedButton : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedButton(QWidget *parent = nullptr);

    int addSegment(const QString &text, const QString &iconName = {});
    int count() const;
    QString segmentText(int index) const;
    void setSegmentEnabled(int index, bool enabled);

    int currentIndex() const;
    // Emits currentChanged only when the selection really changes.
    void setCurrentIndex(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Segment
    {
        QString text;
        QString iconName;
        bool enabled = true;
    };

    int segmentAt(const QPoint &pos) const;
    QRectF segmentRect(int index) const;
    int segmentWidth() const;

    QList<Segment> m_segments;
    int m_current = -1;
    int m_hovered = -1;
    int m_pressed = -1;
};
