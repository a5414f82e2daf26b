/*
 * Paints each ListItem row of a list view and answers hit tests for the row's action buttons.
 * Every row has the same height, from rowHeight(), which depends on the subtitle line count and
 * the leading size. Changing either emits sizeHintChanged so the view asks again. paint() lays out
 * a row from left to right: the leading picture or icon, then the title and wrapped subtitle, then
 * a trailing column of figure and chips, then the action buttons. actionRect() is shared by
 * painting and actionAt(), so clicks land on the drawn buttons. The view owner sets the pressed
 * index for the pressed state, and pictures come from the ThumbnailCache given at construction.
 */
#include "shared/widgets/list_item_delegate.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/list_item.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/thumbnail_cache.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>

namespace {

// The same measures as the kit's single ListRow, so both kinds of list line up.
constexpr int leadingPadding = 16;
constexpr int trailingPadding = 24;
constexpr int gap = 16;
constexpr int iconSize = 24;
constexpr int pictureRadius = 12;
constexpr int chipHeight = 20;
constexpr int chipRadius = 6;
constexpr int chipPadding = 8;
constexpr int chipSpacing = 4;
// Indexed by the subtitle line count, 0 to 2.
constexpr int lineHeights[] = {56, 72, 88};
// Outside the seed's scheme: a stock warning and a promotion must read as orange and green.
constexpr QRgb warningColour = 0xffe65100;
constexpr QRgb successColour = 0xff2e7d32;
// Row actions are 40 px icon buttons; the last one keeps the padding of a trailing icon.
constexpr int actionSize = 40;
constexpr int actionsPadding = 8;
// The picture's badge: a 10 px glyph on a 16 px circle with a 2 px ring of the surface.
constexpr int badgeGlyph = 10;
constexpr int badgeSide = 16;
constexpr qreal badgeRing = 2.0;

// A chip's fill and the colour of its text.
struct ToneColours
{
    QRgb container;
    QRgb content;
};

// Accent tones use the scheme's container and on-container pair. Warning and Success use a solid
// fill with white text, and Neutral falls through to the surface container.
ToneColours chipColours(ListTone tone)
{
    using namespace AppColors;
    switch (tone) {
    case ListTone::Primary:
        return {primaryContainer, onPrimaryContainer};
    case ListTone::Secondary:
        return {secondaryContainer, onSecondaryContainer};
    case ListTone::Tertiary:
        return {tertiaryContainer, onTertiaryContainer};
    case ListTone::Error:
        return {errorContainer, onErrorContainer};
    case ListTone::Warning:
        return {warningColour, 0xffffffff};
    case ListTone::Success:
        return {successColour, 0xffffffff};
    case ListTone::Neutral:
        break;
    }
    return {surfaceContainerHighest, onSurfaceVariant};
}

// The single colour for text and icons in a tone. Callers that want grey for Neutral substitute
// onSurfaceVariant themselves; here Neutral returns onSurface.
QRgb figureColour(ListTone tone)
{
    using namespace AppColors;
    switch (tone) {
    case ListTone::Primary:
        return primary;
    case ListTone::Secondary:
        return secondary;
    case ListTone::Tertiary:
        return tertiary;
    case ListTone::Error:
        return error;
    case ListTone::Warning:
        return warningColour;
    case ListTone::Success:
        return successColour;
    case ListTone::Neutral:
        break;
    }
    return onSurface;
}

// The text broken into at most `lines` lines of `width`, the last one elided. A line break in
// the text always starts a new line (a subtitle's date under its figures).
QStringList wrapped(const QString &text, const QFont &font, int width, int lines)
{
    // With an explicit break, the text is split there and kept to at most max(1, lines) lines,
    // each elided on its own. For example, "R$ 10\n02/03\nx" with two lines keeps the first two
    // parts.
    const QFontMetrics metrics(font);
    if (text.contains(QLatin1Char('\n'))) {
        QStringList result = text.split(QLatin1Char('\n'));
        result.resize(qMin(result.size(), qsizetype(qMax(1, lines))));
        for (QString &line : result)
            line = metrics.elidedText(line, Qt::ElideRight, width);
        return result;
    }
    // A single allowed line, or text that already fits, needs no layout: it is elided into one
    // line.
    if (lines <= 1 || metrics.horizontalAdvance(text) <= width)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList result;
    // QTextLayout breaks the first lines-1 lines at word boundaries. The last line then takes
    // everything left and is elided, so with two lines a long subtitle shows one full line and
    // then "…".
    while (result.size() < lines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        result << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    QTextLine rest = layout.createLine();
    layout.endLayout();
    if (rest.isValid())
        result << metrics.elidedText(text.mid(rest.textStart()).trimmed(), Qt::ElideRight, width);
    return result;
}

} // namespace

ListItemDelegate::ListItemDelegate(ThumbnailCache *thumbnails, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_thumbnails(thumbnails)
    , m_titleFont(AppTypography::font(TextStyle::BodyLarge))
    , m_subtitleFont(AppTypography::font(TextStyle::BodyMedium))
    , m_trailingFont(AppTypography::font(TextStyle::TitleSmall))
    , m_chipFont(AppTypography::font(TextStyle::LabelSmall))
{}

int ListItemDelegate::subtitleLines() const
{
    return m_subtitleLines;
}

void ListItemDelegate::setSubtitleLines(int lines)
{
    // The clamp keeps the value a valid index into lineHeights. An invalid index in
    // sizeHintChanged makes the view re-query every row.
    m_subtitleLines = qBound(0, lines, 2);
    emit sizeHintChanged({});
}

int ListItemDelegate::leadingSize() const
{
    return m_leadingSize;
}

void ListItemDelegate::setLeadingSize(int side)
{
    // A side of 0 hides the leading column; paint() then starts the text at the padding.
    m_leadingSize = qMax(0, side);
    emit sizeHintChanged({});
}

void ListItemDelegate::setDividersVisible(bool visible)
{
    m_dividers = visible;
}

// Exposes the same tone mapping the rows use, so other code can match a row's colours.
QRgb ListItemDelegate::toneColour(ListTone tone)
{
    return figureColour(tone);
}

int ListItemDelegate::rowHeight() const
{
    // A large picture needs its padding above and below, as in ListRow.
    return qMax(lineHeights[m_subtitleLines], m_leadingSize + 16);
}

// Buttons are packed against the right padding, and index 0 is the leftmost. With row.right()+1 =
// 400 and two actions, right is 392, button 0 starts at 312 and button 1 at 352. Each button is
// centred vertically.
QRect ListItemDelegate::actionRect(const QRect &row, qsizetype count, qsizetype index)
{
    const int right = row.right() + 1 - actionsPadding;
    const int left = right - int(count - index) * actionSize;
    return {left, row.top() + (row.height() - actionSize) / 2, actionSize, actionSize};
}

// Returns -1 when pos is on no button, including when the row has no actions.
int ListItemDelegate::actionAt(const QRect &row, const ListItem &item, const QPoint &pos) const
{
    for (qsizetype i = 0; i < item.actions.size(); ++i) {
        if (actionRect(row, item.actions.size(), i).contains(pos))
            return int(i);
    }
    return -1;
}

void ListItemDelegate::setPressedIndex(const QModelIndex &index)
{
    // Compared against each painted index to draw the pressed state layer; an invalid index means
    // nothing is pressed.
    m_pressed = index;
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width is the view's: rows never scroll sideways.
    return {leadingPadding + m_leadingSize + gap + 64 + trailingPadding, rowHeight()};
}

void ListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    using namespace AppColors;
    const QVariant value = index.data(ListItemModel::ItemRole);
    // A row whose ItemRole is not a ListItem is left unpainted.
    if (!value.canConvert<ListItem>())
        return;
    const ListItem item = value.value<ListItem>();
    const QRect row = option.rect;
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The fields are hovered, pressed and focused, in that order. Focus counts only when the view
    // shows focus visibly, so clicks alone draw no ring.
    const MaterialPaint::Interaction state{
        option.state.testFlag(QStyle::State_MouseOver),
        m_pressed.isValid() && m_pressed == index,
        option.state.testFlag(QStyle::State_HasFocus) && view
            && MaterialPaint::hasVisibleFocus(view),
    };

    // save/restore keeps the render hints, fonts and pens set here from leaking into the view's
    // other painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QColor container = selected ? QColor(secondaryContainer) : QColor(Qt::transparent);
    // A selected row starts from secondaryContainer, and others start transparent. The onSurface
    // state layer goes on top, with zero opacity when disabled, and a fully transparent result
    // skips the fill.
    const QColor fill = MaterialPaint::overlay(
        container, onSurface, enabled ? MaterialPaint::stateLayerOpacity(state) : 0.0);
    if (fill.alpha() > 0)
        painter->fillRect(row, fill);
    if (enabled && state.focused)
        MaterialPaint::drawFocusRing(*painter, QRectF(row), 0.0);

    int left = row.left() + leadingPadding;
    if (m_leadingSize > 0) {
        paintLeading(*painter, QRect(left, row.top(), m_leadingSize, row.height()), item, enabled);
        left += m_leadingSize + gap;
    }

    // The trailing column: the figure over the chips, or whichever of them there is, centred;
    // the row's action buttons, when it has any, come after it.
    const int right = item.actions.isEmpty() ? row.right() + 1 - trailingPadding
                                             : actionRect(row, item.actions.size(), 0).left() - 4;
    const int figureWidth = item.trailingText.isEmpty()
                                ? 0
                                : QFontMetrics(m_trailingFont).horizontalAdvance(item.trailingText);
    // Chips may take at most a third of the row.
    const FittingChips chips = fittingChips(item, row.width() / 3);
    const int chipsRoom = chips.width;
    // The figure and the chips are stacked, so the column is as wide as the wider of the two.
    const int trailingWidth = qMax(figureWidth, chipsRoom);
    const int textRight = trailingWidth > 0 ? right - trailingWidth - gap : right;
    const int available = qMax(0, textRight - left);

    const int titleHeight = QFontMetrics(m_titleFont).height();
    const int subtitleLineHeight = QFontMetrics(m_subtitleFont).height();
    const QStringList subtitle
        = item.subtitle.isEmpty() || m_subtitleLines == 0
              ? QStringList()
              : wrapped(item.subtitle, m_subtitleFont, available, m_subtitleLines);
    const int blockHeight = titleHeight + int(subtitle.size()) * subtitleLineHeight;
    // The title and subtitle block is centred vertically. For example, a 24 px title over two 20
    // px lines in an 88 px row gives top = (88 - 64) / 2 = 12.
    const int top = row.top() + (row.height() - blockHeight) / 2;
    const QColor muted = MaterialPaint::disabledContent();

    painter->setFont(m_titleFont);
    painter->setPen(enabled ? QColor(selected ? onSecondaryContainer : onSurface) : muted);
    painter->drawText(QRect(left, top, available, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      MaterialPaint::elided(*painter, item.title, available));
    painter->setFont(m_subtitleFont);
    const QRgb subtitleColour =
        item.subtitleTone == ListTone::Neutral ? onSurfaceVariant : figureColour(item.subtitleTone);
    painter->setPen(enabled ? QColor(subtitleColour) : muted);
    for (qsizetype line = 0; line < subtitle.size(); ++line) {
        painter->drawText(QRect(left, top + titleHeight + int(line) * subtitleLineHeight, available,
                                subtitleLineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, subtitle.at(line));
    }

    const bool both = figureWidth > 0 && chipsRoom > 0;
    const int centreY = row.top() + row.height() / 2;
    if (figureWidth > 0) {
        // When chips are shown too, the figure aligns with the title line and the chips go below;
        // otherwise it is centred in the row.
        const int figureCentre = both ? top + titleHeight / 2 : centreY;
        QFont figureFont = m_trailingFont;
        figureFont.setStrikeOut(item.trailingStruckOut);
        painter->setFont(figureFont);
        // A struck-out figure ignores its tone and is drawn in onSurfaceVariant.
        const QRgb figure = item.trailingStruckOut ? AppColors::onSurfaceVariant
                                                   : figureColour(item.trailingTone);
        painter->setPen(enabled ? QColor(figure) : muted);
        painter->drawText(
            QRect(right - figureWidth, figureCentre - titleHeight / 2, figureWidth, titleHeight),
            Qt::AlignRight | Qt::AlignVCenter, item.trailingText);
    }
    if (chipsRoom > 0) {
        // The chips sit on the first subtitle line, but never closer than 2 px below the title,
        // whichever is lower.
        const int chipsCentre = both ? qMax(top + titleHeight + subtitleLineHeight / 2,
                                            top + titleHeight + chipHeight / 2 + 2)
                                     : centreY;
        // Only the chips that fittingChips() accepted are painted, starting at the column's left
        // edge.
        paintChips(*painter, item, chips.count, right - chipsRoom, chipsCentre, enabled);
    }

    for (qsizetype i = 0; i < item.actions.size(); ++i) {
        const QRect button = actionRect(row, item.actions.size(), i);
        // Each glyph is centred in its 40 px button; the 0.5 offset accounts for QRect::center()
        // rounding down on even sizes.
        const QRectF glyph(button.center().x() + 0.5 - iconSize / 2.0,
                           button.center().y() + 0.5 - iconSize / 2.0, iconSize, iconSize);
        const ListAction &action = item.actions.at(i);
        const QColor colour = action.tone == ListTone::Neutral ? QColor(onSurfaceVariant)
                                                               : QColor(figureColour(action.tone));
        MaterialIcon::paint(*painter, glyph, action.iconName, enabled ? colour : muted);
    }

    // No divider is drawn under the last row. The divider starts at the text column, so it does
    // not run under the leading picture.
    if (m_dividers && index.row() + 1 < index.model()->rowCount(index.parent())) {
        // Antialiasing is turned off so the one-pixel divider stays sharp.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(QRect(left, row.bottom(), row.right() + 1 - left, 1),
                          QColor(outlineVariant));
    }
    painter->restore();
}

void ListItemDelegate::paintLeading(QPainter &painter, const QRect &column, const ListItem &item,
                                    bool enabled) const
{
    // A row with neither a picture path nor an icon leaves the leading column empty.
    if (item.picturePath.isEmpty() && item.iconName.isEmpty())
        return;
    // The picture is centred vertically in the column, plus one pixel.
    const QRectF target(column.left(), column.center().y() + 1 - m_leadingSize / 2.0, m_leadingSize,
                        m_leadingSize);
    QPainterPath shape;
    if (item.pictureShape == ListItem::PictureShape::Circle)
        shape.addEllipse(target);
    else
        shape = MaterialPaint::roundedRect(target, qMin(pictureRadius, m_leadingSize / 4));

    QPixmap picture;
    if (!item.picturePath.isEmpty() && m_thumbnails) {
        // The thumbnail is requested at device pixels: a 40 px side at ratio 1.5 asks for 60 px.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        picture = m_thumbnails->thumbnail(item.picturePath, qCeil(m_leadingSize * ratio));
    }
    painter.save();
    painter.setClipPath(shape);
    if (picture.isNull()) {
        // While the picture loads (or when it cannot), the row shows its icon on a tonal shape.
        const bool toned = item.iconTone != ListTone::Neutral;
        const QRgb iconColour = toned ? figureColour(item.iconTone) : AppColors::onSurfaceVariant;
        painter.fillPath(shape, toned ? MaterialPaint::withAlpha(iconColour, 0.14)
                                      : QColor(AppColors::surfaceContainerHighest));
        // A row with only a picture path falls back to the "image" icon until the thumbnail
        // arrives.
        const QString icon = item.iconName.isEmpty() ? QStringLiteral("image") : item.iconName;
        // The glyph is at most 24 px and at most 0.6 of the side: a 32 px side gives 19.2 px.
        const qreal glyph = qMin<qreal>(iconSize, m_leadingSize * 0.6);
        MaterialIcon::paint(
            painter, QRectF(target.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
            icon, enabled ? QColor(iconColour) : MaterialPaint::disabledContent());
    } else {
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
        if (!enabled)
            painter.fillPath(shape, MaterialPaint::withAlpha(AppColors::surface, 0.62));
    }
    painter.restore();
    if (item.pictureBadge.iconName.isEmpty())
        return;
    // Centred on the picture's lower right corner, a little inside it.
    const QRectF badge(target.right() - badgeSide + badgeRing, target.bottom() - badgeSide + badgeRing,
                       badgeSide, badgeSide);
    const QRgb colour = item.pictureBadge.tone == ListTone::Neutral
                            ? AppColors::outline
                            : figureColour(item.pictureBadge.tone);
    painter.save();
    // The surface-coloured pen draws a ring that separates the badge from the picture under it.
    painter.setPen(QPen(QColor(AppColors::surface), badgeRing));
    painter.setBrush(enabled ? QColor(colour) : MaterialPaint::disabledContent());
    painter.drawEllipse(badge);
    MaterialIcon::paint(painter,
                        QRectF(badge.center() - QPointF(badgeGlyph / 2.0, badgeGlyph / 2.0),
                               QSizeF(badgeGlyph, badgeGlyph)),
                        item.pictureBadge.iconName, QColor(Qt::white));
    painter.restore();
}

ListItemDelegate::FittingChips ListItemDelegate::fittingChips(const ListItem &item, int room) const
{
    const QFontMetrics metrics(m_chipFont);
    FittingChips result;
    // From the first, the most important: the chips that do not fit are the last ones.
    for (const ListChip &chip : item.chips) {
        const int width = result.width + (result.count > 0 ? chipSpacing : 0)
                          + metrics.horizontalAdvance(chip.text) + 2 * chipPadding;
        if (width > room)
            break;
        result.width = width;
        ++result.count;
    }
    return result;
}

void ListItemDelegate::paintChips(QPainter &painter, const ListItem &item, int count, int left,
                                  int centreY, bool enabled) const
{
    const QFontMetrics metrics(m_chipFont);
    painter.setFont(m_chipFont);
    int x = left;
    for (qsizetype i = 0; i < count; ++i) {
        const ListChip &chip = item.chips.at(i);
        // Uses the same width formula as fittingChips(), so the painted chips fill exactly the
        // room that was measured.
        const int width = metrics.horizontalAdvance(chip.text) + 2 * chipPadding;
        const QRectF shape(x, centreY - chipHeight / 2.0, width, chipHeight);
        const ToneColours colours = chipColours(chip.tone);
        MaterialPaint::fillRoundedRect(painter, shape, chipRadius,
                                       enabled ? QColor(colours.container)
                                               : MaterialPaint::disabledContainer());
        painter.setPen(enabled ? QColor(colours.content) : MaterialPaint::disabledContent());
        painter.drawText(shape, Qt::AlignCenter, chip.text);
        // Only the first count chips are read, so count must not exceed item.chips.size();
        // fittingChips() keeps that true.
        x += width + chipSpacing;
    }
}
