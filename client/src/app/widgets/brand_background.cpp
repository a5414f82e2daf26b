/*
 * Paints the surface colour and then the cover-scaled brand picture behind a single child held in
 * a margin-free layout. setChild deletes the previous child before adding the new one.
 */
#include "app/widgets/brand_background.h"

#include "app/app_assets.h"
#include "app/theme/app_colors.h"

#include <QPainter>
#include <QVBoxLayout>

BrandBackground::BrandBackground(QWidget *parent)
    : QWidget(parent)
    , m_picture(AppAssets::pixmap(AppAssets::brandBackground))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_picture.isNull())
        qDebug("BrandBackground: falha ao carregar a imagem: %s",
               AppAssets::brandBackground.data());
}

void BrandBackground::setChild(QWidget *child)
{
    // Setting the same child again returns early, which keeps it from being deleted and then added
    // back.
    if (m_child == child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

QWidget *BrandBackground::child() const
{
    return m_child;
}

void BrandBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without the picture the window still gets the theme's light background.
    painter.fillRect(rect(), QColor(AppColors::surface));
    m_picture.paint(painter, rect());
}
