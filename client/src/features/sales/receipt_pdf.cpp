/*
 * Renders the receipt as PDF bytes in memory and paints the same pages on any paged device. build
 * sets up a QPdfWriter over a buffer at 72 dots per inch with the thermal page layout, then hands
 * it to paint, which builds the content with the paper style, scales the painter from points to
 * device dots and lets the sheet break blocks across pages. paint serves printers too, which only
 * need the same page layout beforehand.
 */
#include "features/sales/receipt_pdf.h"

#include "features/sales/receipt_sheet.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// One point per device unit, so the type sizes and the page read directly in points.
constexpr int pointsPerInch = 72;

} // namespace

// ExactMatch keeps the custom 80 by 200 mm size instead of snapping to a standard paper. The 5 mm
// margins leave 70 by 190 mm to paint, about 198.4 by 538.6 points.
QPageLayout ReceiptPdf::pageLayout()
{
    const QPageSize paper(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("Recibo 80 mm"),
                          QPageSize::ExactMatch);
    return QPageLayout(paper, QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                       QPageLayout::Millimeter);
}

QByteArray ReceiptPdf::build(const QByteArray &logo, const QString &organizationName,
                             const Sale &sale, const std::optional<StoreData> &store)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(pointsPerInch);
        writer.setPageLayout(pageLayout());
        writer.setTitle(QStringLiteral("Recibo da venda"));
        writer.setCreator(QStringLiteral("Vendimo"));
        paint(writer, logo, organizationName, sale, store);
    }
    buffer.close();
    return bytes;
}

int ReceiptPdf::paint(QPagedPaintDevice &device, const QByteArray &logo,
                      const QString &organizationName, const Sale &sale,
                      const std::optional<StoreData> &store)
{
    // The logo bytes are decoded here; bytes that fail to decode give a null image, which the
    // sheet leaves out like no logo.
    receipt::Sheet sheet(receipt::build(sale, organizationName, store), receipt::Style::paper());
    if (!logo.isEmpty())
        sheet.setLogo(QImage::fromData(logo));
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    // Printers count in their own dots; the layout is in points.
    const qreal scale = qreal(device.logicalDpiY()) / pointsPerInch;
    painter.scale(scale, scale);
    const QRectF area = device.pageLayout().paintRectPoints();
    // The scaled transform is kept and set again after each new page, so every page draws in
    // points.
    const QTransform transform = painter.transform();
    // The printable rectangle is in points, matching the scaled painter; the result is the number
    // of pages painted.
    return sheet.paintPaged(painter, area.width(), area.height(), [&device, &painter, transform] {
        device.newPage();
        painter.setTransform(transform);
    });
}
