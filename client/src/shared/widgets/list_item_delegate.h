#pragma once

#include "shared/widgets/list_item.h"

#include <QFont>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class ThumbnailCache;

// Paints the rows of a long list in the kit's look, one ListItem each (the model's ItemRole): a
// leading picture or icon, title and subtitle elided to the room left, a trailing figure in a
// colour role and status chips, with the hover, press, selection and focus layers and a divider.
// Every row has the same height, so the view lays out thousands of them without asking each.
class ListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Pictures come from `thumbnails` (not owned), which asks its source for the missing ones.
    explicit ListItemDelegate(ThumbnailCache *thumbnails, QObject *parent = nullptr);

    // Lines under the title: 0, 1 (the default) or 2; the row height follows (56, 72, 88).
    int subtitleLines() const;
    void setSubtitleLines(int lines);
    // Side of the leading picture column; 0 leaves no column (lists without pictures or icons).
    int leadingSize() const;
    void setLeadingSize(int side);
    void setDividersVisible(bool visible);

    int rowHeight() const;
    // The colour a figure of `tone` is written in, so pages that show a row's figure larger
    // (a detail's amount) use the same green, red and orange.
    static QRgb toneColour(ListTone tone);
    // Where the row's action buttons are drawn: the index of the one under `pos`, or -1.
    int actionAt(const QRect &row, const ListItem &item, const QPoint &pos) const;
    static QRect actionRect(const QRect &row, qsizetype count, qsizetype index);
    // The row the pointer holds down, drawn with the pressed layer.
    void setPressedIndex(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintLeading(QPainter &painter, const QRect &column, const ListItem &item,
                      bool enabled) const;
    struct FittingChips
    {
        int count = 0;
        int width = 0;
    };
    // How many of the row's chips fit in `room` pixels, and the width they take.
    FittingChips fittingChips(const ListItem &item, int room) const;
    void paintChips(QPainter &painter, const ListItem &item, int count, int left, int centreY,
                    bool enabled) const;

    ThumbnailCache *m_thumbnails;
    QPersistentModelIndex m_pressed;
    QFont m_titleFont;
    QFont m_subtitleFont;
    QFont m_trailingFont;
    QFont m_chipFont;
    int m_subtitleLines = 1;
    int m_leadingSize = 40;
    bool m_dividers = true;
};
