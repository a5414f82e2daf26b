#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// Material 3 primary tabs: equal tabs across the width, each an icon over its label, the
// selected one in the primary colour with the indicator under its content, and a divider along
// the bottom. The bar paints no background: it takes the surface it sits on (a page, an app bar).
class TabBar : public QWidget
{
    Q_OBJECT

public:
    explicit TabBar(QWidget *parent = nullptr);

    int addTab(const QString &text, const QString &iconName = {});
    int count() const;
    QString tabText(int index) const;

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
    struct Tab
    {
        QString text;
        QString iconName;
    };

    int tabAt(const QPoint &pos) const;
    QRectF tabRect(int index) const;

    QList<Tab> m_tabs;
    int m_current = -1;
    int m_hovered = -1;
    int m_pressed = -1;
};
