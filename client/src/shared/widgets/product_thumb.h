#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

// The small rounded picture of a product in lists: its public address, else the product
// placeholder (also when the picture cannot be read).
class ProductThumb : public QWidget
{
    Q_OBJECT

public:
    explicit ProductThumb(const std::optional<QString> &imagePath, int side = 40, int radius = 12,
                          QWidget *parent = nullptr);

    void setImagePath(const std::optional<QString> &imagePath);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> load(QString path);

    QString m_path;
    int m_radius;
    QPixmap m_placeholder;
    QImage m_picture;
};
