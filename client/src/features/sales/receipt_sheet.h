#pragma once

#include "features/sales/receipt_content.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <functional>

class QPainter;

// The receipt laid out as a column of blocks (heading, facts, lines, totals, installments),
// painted on screen, into a PDF or onto a printer. The screen and the thermal-paper forms
// differ only in their Style; a paged device breaks between blocks, never inside one.
namespace receipt {

struct TextLook
{
    // In the painter's units: pixels on screen, points on paper.
    int size = 12;
    QFont::Weight weight = QFont::Normal;
    QColor colour = Qt::black;
    qreal letterSpacing = 0;

    QFont font() const;
};

struct Style
{
    TextLook title;
    // Heading lines, the code line and "Obrigado pela preferência!".
    TextLook small;
    TextLook caption;
    TextLook infoLabel;
    TextLook infoValue;
    TextLook lineName;
    TextLook lineDetail;
    TextLook total;
    TextLook totalLabel;
    TextLook boldTotal;
    TextLook boldTotalLabel;
    TextLook installmentsCaption;
    TextLook installmentNumber;
    TextLook installmentStatus;
    TextLook installmentValue;
    TextLook cancelled;
    QColor dividerColour;
    qreal dividerThickness = 1;
    // Room above and below the line; 0 below puts the line at the middle of the room above.
    qreal dividerRoomAbove = 8;
    qreal dividerRoomBelow = 8;
    bool dashedDividers = false;
    qreal logoHeight = 44;
    // Only the screen shows the seller's picture.
    bool sellerAvatar = false;
    QChar separator;

    static Style screen();
    static Style paper();
};

class Sheet
{
public:
    Sheet(Content content, Style style);

    const Content &content() const { return m_content; }
    // A null picture takes no room.
    void setLogo(const QImage &logo) { m_logo = logo; }
    void setSellerPhoto(const QImage &photo) { m_sellerPhoto = photo; }

    qreal height(qreal width) const;
    void paint(QPainter &painter, qreal width) const;
    // Paints from the top of the current page, calling `newPage` (which must start a fresh page
    // with the painter at its top) before a block that no longer fits `pageHeight`. Returns the
    // number of pages used.
    int paintPaged(QPainter &painter, qreal width, qreal pageHeight,
                   const std::function<void()> &newPage) const;

private:
    struct Block
    {
        std::function<qreal(qreal width)> height;
        std::function<void(QPainter &painter, const QRectF &area)> paint;
    };

    QList<Block> blocks() const;
    Block text(const QString &words, const TextLook &look, Qt::Alignment alignment) const;
    Block spacing(qreal height) const;
    Block divider() const;
    Block logo() const;
    Block cancelledBox() const;
    Block infoRow(const InfoRow &row) const;
    Block line(const Line &line) const;
    Block totalRow(const TotalRow &row) const;
    Block installment(const InstallmentRow &row) const;

    Content m_content;
    Style m_style;
    QImage m_logo;
    QImage m_sellerPhoto;
};

} // namespace receipt
