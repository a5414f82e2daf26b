/*
 * Wraps a receipt Sheet in the screen style in a widget whose height follows its width. Layout,
 * painting and toImage all draw the sheet on white, inset by the padding on every side. A new logo
 * changes the sheet's height, so it updates geometry; a new seller photo only repaints.
 */
#include "features/sales/receipt_view.h"

#include <QPainter>

#include <cmath>

ReceiptView::ReceiptView(const Sale &sale, const QString &organizationName,
                         const std::optional<StoreData> &store, QWidget *parent)
    : QWidget(parent)
    , m_sheet(receipt::build(sale, organizationName, store), receipt::Style::screen())
{
    setMaximumWidth(maxWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReceiptView::setLogo(const QImage &logo)
{
    m_sheet.setLogo(logo);
    updateGeometry();
    update();
}

void ReceiptView::setSellerPhoto(const QImage &photo)
{
    m_sheet.setSellerPhoto(photo);
    update();
}

QImage ReceiptView::toImage() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(padding, padding);
    m_sheet.paint(painter, width() - 2 * padding);
    return image;
}

QSize ReceiptView::sizeHint() const
{
    return {maxWidth, heightForWidth(maxWidth)};
}

int ReceiptView::heightForWidth(int width) const
{
    // The sheet is measured at the width left inside the padding, and its height is rounded up so
    // the widget is never shorter than the sheet. For example, width 380 gives a sheet width of
    // 344; a sheet height of 500.2 becomes 501, plus 36 gives 537.
    return int(std::ceil(m_sheet.height(width - 2 * padding))) + 2 * padding;
}

void ReceiptView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), Qt::white);
    painter.translate(padding, padding);
    m_sheet.paint(painter, width() - 2 * padding);
}
