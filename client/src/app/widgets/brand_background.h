#pragma once

#include "app/widgets/cover_pixmap.h"

#include <QWidget>

// The brand picture behind every page of the window: it covers the whole area, takes no
// pointer input, and its child (the navigator) fills the area on top of it. Pages have no
// background of their own, so the picture shows through wherever they leave room.
class BrandBackground : public QWidget
{
    Q_OBJECT

public:
    explicit BrandBackground(QWidget *parent = nullptr);

    // Takes ownership; replaces (and deletes) the previous child.
    void setChild(QWidget *child);
    QWidget *child() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CoverPixmap m_picture;
    QWidget *m_child = nullptr;
};
