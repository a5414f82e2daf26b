#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class IconButton;

// A product's pictures one at a time in an outlined card, changed by the arrows, a horizontal
// drag, or the keyboard; with two or more pictures, dots show which one is on view.
class ProductImageGallery : public QWidget
{
    Q_OBJECT

public:
    explicit ProductImageGallery(const QStringList &imagePaths, int height, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    int pageCount() const;
    void setCurrentIndex(int index);
    bool dotsVisible() const { return m_paths.size() >= 2; }

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> load(int index, QString path);
    void placeArrows();

    QStringList m_paths;
    QList<QImage> m_pictures;
    QPixmap m_placeholder;
    int m_current = 0;
    int m_pressX = 0;
    bool m_pressed = false;
    IconButton *m_previous = nullptr;
    IconButton *m_next = nullptr;
};
