#pragma once

#include <QWidget>

// A Material badge in the error colour, laid over the top-right corner of another widget (an
// icon button, an avatar). It shows the text it is given and hides itself when the text is
// empty; callers decide the text (a count, "9+").
class Badge : public QWidget
{
    Q_OBJECT

public:
    explicit Badge(QWidget *anchor = nullptr);

    QString text() const;
    void setText(const QString &text);

    // Distance of the badge's top-right corner from the anchor's top-right corner.
    void setOffset(const QPoint &offset);
    void setTextPixelSize(int pixelSize);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reposition();

    QString m_text;
    QPoint m_offset{6, 6};
};
