/*
 * Lays out a receipt::Content as a vertical list of blocks, each a pair of functions: one gives
 * the block's height for a width, the other paints it into a rectangle. blocks() builds the list
 * in reading order from the content and the style, and height, paint and paintPaged all walk that
 * list, so measuring and painting share one set of sums. Style::screen and Style::paper hold the
 * two sets of sizes, colours, dividers and separator, all in the painter's units: pixels on
 * screen, points on paper. Each block copies what it needs, including the logo and seller photo
 * held by the sheet.
 */
#include "features/sales/receipt_sheet.h"

#include "app/theme/material_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace receipt {

namespace {

// Gaps and sizes shared by both styles, in the painter's units.
constexpr qreal headingGap = 10;
constexpr qreal rowGap = 3;
constexpr qreal lineGap = 6;
constexpr qreal columnGap = 8;
constexpr qreal avatarSide = 18;
// Room above and below the cancelled box's text.
constexpr qreal boxPadding = 6;

const QColor screenGrey(117, 117, 117);
const QColor paperGrey(97, 97, 97);
const QColor screenAlert(183, 28, 28);
const QColor paperAlert(211, 47, 47);

// Measuring and drawing both use word wrap, so a block's measured height matches what it paints.
constexpr int wrapFlags = Qt::TextWordWrap;

// Empty text still takes one line's height, so an empty value keeps its row. The width is held at
// 1 or more, and the 1e6 height leaves the wrapped text unbounded.
qreal textHeight(const QString &text, const TextLook &look, qreal width)
{
    const QFontMetricsF metrics(look.font());
    if (text.isEmpty())
        return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6), wrapFlags, text)
        .height();
}

// A single line's advance, without wrapping; used for labels and column offsets.
qreal textWidth(const QString &text, const TextLook &look)
{
    return QFontMetricsF(look.font()).horizontalAdvance(text);
}

void drawText(QPainter &painter, const QRectF &area, const QString &text, const TextLook &look,
              Qt::Alignment alignment)
{
    painter.setFont(look.font());
    painter.setPen(look.colour);
    painter.drawText(area, alignment.toInt() | wrapFlags, text);
}

} // namespace

// The size is set in pixels, so on a device scaled to points one pixel is one point. Letter
// spacing is added only when it is positive.
QFont TextLook::font() const
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    if (letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Paper measures in points: hinting would round the small sizes to screen pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Larger type and greys for the screen, with dashed dividers and the seller's avatar.
Style Style::screen()
{
    Style style;
    const QColor black(Qt::black);
    style.title = {15, QFont::Bold, black};
    style.small = {10, QFont::Normal, screenGrey};
    style.caption = {10, QFont::Normal, screenGrey, 1.5};
    style.infoLabel = {12, QFont::Normal, screenGrey};
    style.infoValue = {12, QFont::Normal, black};
    style.lineName = {12, QFont::DemiBold, black};
    style.lineDetail = {10, QFont::Normal, screenGrey};
    style.total = {11, QFont::Normal, black};
    style.totalLabel = {11, QFont::Normal, screenGrey};
    style.boldTotal = {13, QFont::Bold, black};
    style.boldTotalLabel = {11, QFont::Bold, black};
    style.installmentsCaption = {9, QFont::Normal, screenGrey, 1.2};
    style.installmentNumber = {12, QFont::Normal, black};
    style.installmentStatus = {9, QFont::Normal, screenGrey};
    style.installmentValue = {12, QFont::Normal, black};
    style.cancelled = {12, QFont::Bold, screenAlert, 1};
    style.dividerColour = QColor(224, 224, 224);
    style.dividerThickness = 1;
    style.dividerRoomAbove = 8;
    style.dividerRoomBelow = 8;
    style.dashedDividers = true;
    style.logoHeight = 44;
    style.sellerAvatar = true;
    style.separator = screenSeparator;
    return style;
}

// Smaller type for 80 mm paper, plain thin dividers and no avatar.
Style Style::paper()
{
    Style style;
    const QColor black(Qt::black);
    style.title = {13, QFont::Bold, black};
    style.small = {8, QFont::Normal, paperGrey};
    style.caption = {8, QFont::Normal, black, 1.5};
    style.infoLabel = {8, QFont::Normal, paperGrey};
    style.infoValue = {9, QFont::Normal, black};
    style.lineName = {9, QFont::Bold, black};
    style.lineDetail = {8, QFont::Normal, paperGrey};
    style.total = {9, QFont::Normal, black};
    style.totalLabel = {9, QFont::Normal, black};
    style.boldTotal = {9, QFont::Bold, black};
    style.boldTotalLabel = {9, QFont::Bold, black};
    style.installmentsCaption = {7, QFont::Normal, paperGrey, 1.2};
    style.installmentNumber = {8, QFont::Normal, paperGrey};
    style.installmentStatus = {8, QFont::Normal, paperGrey};
    style.installmentValue = {9, QFont::Normal, black};
    style.cancelled = {9, QFont::Bold, paperAlert, 1};
    style.dividerColour = QColor(189, 189, 189);
    style.dividerThickness = 0.5;
    // 8 points of room in all, the line in the middle.
    style.dividerRoomAbove = 4;
    style.dividerRoomBelow = 4;
    style.dashedDividers = false;
    // 14 mm.
    style.logoHeight = 39.69;
    style.sellerAvatar = false;
    style.separator = printSeparator;
    return style;
}

Sheet::Sheet(Content content, Style style)
    : m_content(std::move(content))
    , m_style(std::move(style))
{}

// Sums the same heights paint() uses, so it gives the sheet's full height for that width.
qreal Sheet::height(qreal width) const
{
    qreal total = 0;
    for (const Block &block : blocks())
        total += block.height(width);
    return total;
}

// Stacks the blocks from the top with no page breaks.
void Sheet::paint(QPainter &painter, qreal width) const
{
    qreal top = 0;
    for (const Block &block : blocks()) {
        const qreal height = block.height(width);
        block.paint(painter, QRectF(0, top, width, height));
        top += height;
    }
}

// A block that would cross the page bottom moves whole to a new page, unless it is already first
// on its page (top is 0), so a block taller than a page is still painted and runs past the bottom.
// Example: page height 538.6, top 530 and a 12-high block give 542, so a new page starts. At least
// one page is counted even with no blocks.
int Sheet::paintPaged(QPainter &painter, qreal width, qreal pageHeight,
                      const std::function<void()> &newPage) const
{
    int pages = 1;
    qreal top = 0;
    for (const Block &block : blocks()) {
        const qreal height = block.height(width);
        if (top > 0 && top + height > pageHeight) {
            newPage();
            ++pages;
            top = 0;
        }
        block.paint(painter, QRectF(0, top, width, height));
        top += height;
    }
    return pages;
}

QList<Sheet::Block> Sheet::blocks() const
{
    const Content &c = m_content;
    const Style &s = m_style;
    QList<Block> list;
    // The logo and its gap appear only when the content names a logo and the picture has been
    // loaded.
    if (c.logoPath && !m_logo.isNull()) {
        list.append(logo());
        list.append(spacing(6));
    }
    list.append(text(c.title, s.title, Qt::AlignHCenter));
    for (const QString &heading : c.headingLines)
        list.append(text(heading, s.small, Qt::AlignHCenter));
    list.append(spacing(headingGap));
    list.append(text(QStringLiteral("RECIBO DE VENDA"), s.caption, Qt::AlignHCenter));
    list.append(spacing(2));
    list.append(text(c.codeLine(s.separator), s.small, Qt::AlignHCenter));
    list.append(divider());
    if (c.cancelled) {
        list.append(cancelledBox());
        list.append(spacing(lineGap));
    }
    for (const InfoRow &row : c.info)
        list.append(infoRow(row));
    list.append(divider());
    for (const Line &item : c.lines)
        list.append(line(item));
    list.append(divider());
    for (const TotalRow &row : c.totals)
        list.append(totalRow(row));
    // The installments section, with its own divider, appears only when there are installments.
    if (!c.installments.isEmpty()) {
        list.append(divider());
        list.append(text(QStringLiteral("PARCELAS"), s.installmentsCaption, Qt::AlignLeft));
        list.append(spacing(4));
        for (const InstallmentRow &row : c.installments)
            list.append(installment(row));
    }
    list.append(divider());
    list.append(text(QStringLiteral("Obrigado pela preferência!"), s.small, Qt::AlignHCenter));
    return list;
}

Sheet::Block Sheet::text(const QString &words, const TextLook &look, Qt::Alignment alignment) const
{
    return {[words, look](qreal width) { return textHeight(words, look, width); },
            [words, look, alignment](QPainter &painter, const QRectF &area) {
                // AlignTop is added so the text starts at the top of its block whatever alignment
                // the caller gives.
                drawText(painter, area, words, look, alignment | Qt::AlignTop);
            }};
}

Sheet::Block Sheet::spacing(qreal height) const
{
    // Takes up room and paints nothing.
    return {[height](qreal) { return height; },
            [](QPainter &, const QRectF &) {
            }};
}

Sheet::Block Sheet::divider() const
{
    // The style is copied into both functions, so the block keeps the sheet's style at the time it
    // was built.
    const Style style = m_style;
    return {[style](qreal) {
                return style.dividerRoomAbove + style.dividerThickness + style.dividerRoomBelow;
            },
            [style](QPainter &painter, const QRectF &area) {
                QPen pen(style.dividerColour, style.dividerThickness);
                pen.setCapStyle(Qt::FlatCap);
                if (style.dashedDividers) {
                    // Dashes of 4 and gaps of 3, in units of the pen's width.
                    pen.setDashPattern({4 / style.dividerThickness, 3 / style.dividerThickness});
                }
                painter.setPen(pen);
                const qreal y = area.top() + style.dividerRoomAbove + style.dividerThickness / 2;
                painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            }};
}

// The block is always logoHeight high; the picture is scaled to fit the width and that height,
// keeping its shape, and centred across. Example: a 200 by 100 logo in a 198-wide paper area
// scales to about 79.4 by 39.7.
Sheet::Block Sheet::logo() const
{
    const QImage picture = m_logo;
    const qreal side = m_style.logoHeight;
    return {[side](qreal) { return side; },
            [picture, side](QPainter &painter, const QRectF &area) {
                QSizeF size = picture.size();
                size.scale(QSizeF(area.width(), side), Qt::KeepAspectRatio);
                const QRectF target(area.center().x() - size.width() / 2, area.top(), size.width(),
                                    size.height());
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, picture);
                painter.restore();
            }};
}

Sheet::Block Sheet::cancelledBox() const
{
    const TextLook look = m_style.cancelled;
    const QString words = QStringLiteral("VENDA CANCELADA");
    // The text's height plus the padding above and below.
    return {[look, words](qreal width) { return textHeight(words, look, width) + 2 * boxPadding; },
            [look, words](QPainter &painter, const QRectF &area) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(look.colour, 1.5));
                painter.setBrush(Qt::NoBrush);
                // Inset by half the 1.5 pen width, so the whole stroke stays inside the block.
                painter.drawRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
                painter.restore();
                drawText(painter, area, words, look, Qt::AlignCenter);
            }};
}

Sheet::Block Sheet::infoRow(const InfoRow &row) const
{
    const Style style = m_style;
    // The avatar shows only on the seller's row and only where the style allows it, which is the
    // screen.
    const bool avatar = row.seller && style.sellerAvatar;
    const QImage photo = m_sellerPhoto;
    const QString label = row.label + QStringLiteral(": ");
    const QString value = row.value;
    // The value column starts after the avatar, when there is one, and after the label with its ":
    // ". Measuring and painting both call this, so the value wraps in the same width.
    const auto valueLeft = [avatar, label, style]() {
        return (avatar ? avatarSide + columnGap / 2 : 0) + textWidth(label, style.infoLabel);
    };
    return {[=](qreal width) {
                const qreal left = valueLeft();
                // The row is as tall as the tallest of the label, the value wrapped in what is
                // left of the width, and the avatar.
                const qreal height = std::max({textHeight(label, style.infoLabel, width),
                                               textHeight(value, style.infoValue, width - left),
                                               avatar ? avatarSide : 0.0});
                return height + rowGap;
            },
            [=](QPainter &painter, const QRectF &area) {
                qreal x = area.left();
                if (avatar) {
                    const QRectF circle(x, area.top(), avatarSide, avatarSide);
                    painter.save();
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    QPainterPath clip;
                    clip.addEllipse(circle);
                    painter.setClipPath(clip);
                    // A grey circle with a person icon stands in until the seller's photo arrives.
                    if (photo.isNull()) {
                        painter.fillRect(circle, QColor(238, 238, 238));
                        MaterialIcon::paint(painter, circle.adjusted(2, 2, -2, -2),
                                            QStringLiteral("person"), style.infoLabel.colour);
                    } else {
                        painter.drawImage(circle, photo);
                    }
                    painter.restore();
                    x += avatarSide + columnGap / 2;
                }
                // One unit of slack keeps the label from wrapping on a rounding of its own width.
                const qreal labelWidth = textWidth(label, style.infoLabel);
                // The label's baseline meets the value's, whatever their sizes.
                const qreal drop = QFontMetricsF(style.infoValue.font()).ascent()
                                   - QFontMetricsF(style.infoLabel.font()).ascent();
                drawText(
                    painter,
                    QRectF(x, area.top() + std::max<qreal>(drop, 0), labelWidth + 1, area.height()),
                    label, style.infoLabel, Qt::AlignLeft | Qt::AlignTop);
                drawText(painter,
                         QRectF(area.left() + valueLeft(), area.top(), area.width() - valueLeft(),
                                area.height()),
                         value, style.infoValue, Qt::AlignLeft | Qt::AlignTop);
            }};
}

Sheet::Block Sheet::line(const Line &item) const
{
    const Style style = m_style;
    const QString name = item.name;
    const QString amount = item.amount;
    const QString detail = item.detail(style.separator);
    // The name wraps in the width left of the amount, less a column gap; measuring and painting
    // use the same width, so the heights agree.
    const auto nameWidth = [=](qreal width) {
        return width - textWidth(amount, style.lineName) - columnGap;
    };
    // Height: the taller of the name and the amount, one unit of gap, the detail line, then the
    // gap before the next line.
    return {[=](qreal width) {
                return std::max(textHeight(name, style.lineName, nameWidth(width)),
                                textHeight(amount, style.lineName, width))
                       + 1 + textHeight(detail, style.lineDetail, width) + lineGap;
            },
            [=](QPainter &painter, const QRectF &area) {
                const qreal nameHeight
                    = std::max(textHeight(name, style.lineName, nameWidth(area.width())),
                               textHeight(amount, style.lineName, area.width()));
                drawText(painter,
                         QRectF(area.left(), area.top(), nameWidth(area.width()), nameHeight), name,
                         style.lineName, Qt::AlignLeft | Qt::AlignTop);
                // The amount is drawn over the full width, right-aligned, so it shares the name's
                // first line.
                drawText(painter, QRectF(area.left(), area.top(), area.width(), nameHeight), amount,
                         style.lineName, Qt::AlignRight | Qt::AlignTop);
                drawText(painter,
                         QRectF(area.left(), area.top() + nameHeight + 1, area.width(),
                                area.height() - nameHeight - 1),
                         detail, style.lineDetail, Qt::AlignLeft | Qt::AlignTop);
            }};
}

// Bold rows take the bold looks for both the label and the value.
Sheet::Block Sheet::totalRow(const TotalRow &row) const
{
    const TextLook label = row.bold ? m_style.boldTotalLabel : m_style.totalLabel;
    const TextLook value = row.bold ? m_style.boldTotal : m_style.total;
    const QString name = row.label;
    const QString amount = row.value;
    return {[=](qreal width) {
                return std::max(textHeight(name, label, width), textHeight(amount, value, width))
                       + rowGap;
            },
            [=](QPainter &painter, const QRectF &area) {
                // The row gap is left out of the band, so the label and value are centred in the
                // text's own height.
                const QRectF band = area.adjusted(0, 0, 0, -rowGap);
                drawText(painter, band, name, label, Qt::AlignLeft | Qt::AlignVCenter);
                drawText(painter, band, amount, value, Qt::AlignRight | Qt::AlignVCenter);
            }};
}

// The due date and status columns start at fixed offsets measured from "00" and "00/00/0000" in
// their looks, so they line up from row to row whatever the digits. The amount is right-aligned
// across the whole band.
Sheet::Block Sheet::installment(const InstallmentRow &row) const
{
    const Style style = m_style;
    return {[=](qreal width) {
                return std::max({textHeight(row.number, style.installmentNumber, width),
                                 textHeight(row.dueDate, style.installmentValue, width),
                                 textHeight(row.status, style.installmentStatus, width)})
                       + rowGap;
            },
            [=](QPainter &painter, const QRectF &area) {
                const QRectF band = area.adjusted(0, 0, 0, -rowGap);
                const Qt::Alignment middle = Qt::AlignVCenter;
                qreal x = band.left();
                drawText(painter, QRectF(x, band.top(), band.width(), band.height()), row.number,
                         style.installmentNumber, Qt::AlignLeft | middle);
                x += textWidth(QStringLiteral("00"), style.installmentNumber) + columnGap;
                drawText(painter, QRectF(x, band.top(), band.width(), band.height()), row.dueDate,
                         style.installmentValue, Qt::AlignLeft | middle);
                x += textWidth(QStringLiteral("00/00/0000"), style.installmentValue) + columnGap;
                // The status's area ends at the band's right edge, so a long status wraps there.
                drawText(painter, QRectF(x, band.top(), band.right() - x, band.height()),
                         row.status, style.installmentStatus, Qt::AlignLeft | middle);
                drawText(painter, band, row.amount, style.installmentValue,
                         Qt::AlignRight | middle);
            }};
}

} // namespace receipt
