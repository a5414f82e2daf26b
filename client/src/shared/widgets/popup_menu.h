#pragma once

#include "shared/widgets/modal_overlay.h"

class MenuItem;
class QScrollArea;
class QVBoxLayout;

// A Material 3 menu: a list of choices on a raised surface attached under (or, without room,
// above) an anchor, such as a drop-down field. It leaves the page undimmed, finishes with the
// chosen row's index, or null when dismissed by Esc or a click elsewhere. Up and Down move
// between rows, Enter and Space choose.
class PopupMenu : public ModalOverlay
{
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *context);

    MenuItem *addItem(const QString &text, const QString &iconName = {});
    int count() const;
    MenuItem *item(int index) const;

    // The row shown as the current choice; it takes the focus when the menu opens.
    void setCurrentIndex(int index);
    int currentIndex() const;

    // The rectangle, in the window's coordinates, the menu attaches to; its width is the
    // menu's smallest width.
    void setAnchor(const QRect &anchor);

    // Opens the menu and focuses the current row (or the first).
    AsyncResult popup();

protected:
    QRect panelGeometry(const QRect &area) const override;
    void paintPanel(QPainter &painter, const QRectF &panelRect) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusItem(int index, Qt::FocusReason reason);
    int focusedIndex() const;

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_items = nullptr;
    QList<MenuItem *> m_rows;
    QRect m_anchor;
    int m_current = -1;
};
