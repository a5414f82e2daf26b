#pragma once

#include "shared/widgets/list_item.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class ListItemDelegate;
class ListItemModel;
class MaterialButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStackedLayout;
class ThumbnailCache;
class ThumbnailSource;

// The long list every business page shows (products, stock, sales, movements, accounts,
// customers): rows painted by one delegate over a model of records, never a widget per row, so
// ten thousand rows scroll as smoothly as ten. In place of the rows it shows the page's empty
// state (icon, message, optional action) or a progress circle while the page loads.
//
// The keyboard moves through the rows as in any list; Enter (and a click or double click, as
// the page chooses) emits activated() with the row's id. With a search field as buddy, typing
// in the list types into that field, and Down in the field comes back to the list.
class ItemList : public QWidget
{
    Q_OBJECT

public:
    enum class Activation { DoubleClick, SingleClick };
    enum class State { Rows, Empty, Loading };

    explicit ItemList(QWidget *parent = nullptr);

    ListItemModel *model() const;
    ListItemDelegate *delegate() const;
    QListView *view() const;

    // Replaces the rows; the current row stays on the same id when it is still there.
    void setItems(std::vector<ListItem> items);
    void appendItems(std::vector<ListItem> items);

    // Where pictures come from (not owned; the page or the program keeps it alive).
    void setThumbnailSource(ThumbnailSource *source);
    ThumbnailCache *thumbnails() const;

    void setActivation(Activation activation);
    void setSearchBuddy(QLineEdit *field);

    QVariant currentId() const;
    // Makes the row of `id` current and scrolls to it; false when no row has it.
    bool setCurrentId(const QVariant &id);

    void setEmptyState(const QString &iconName, const QString &message,
                       const QString &actionText = {});
    QString emptyMessage() const;
    MaterialButton *emptyAction() const;

    bool isLoading() const;
    void setLoading(bool loading);
    State state() const;

signals:
    void activated(const QVariant &id);
    // One of the row's action buttons was pressed; the row is not activated.
    void actionTriggered(const QVariant &id, const QString &key);
    void currentChanged(const QVariant &id);
    void emptyActionTriggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEmptyState();
    QWidget *buildLoadingState();
    void updateState();
    bool forwardToBuddy(QKeyEvent *event);
    void activate(const QModelIndex &index);
    // The action under a point of the viewport: its row and index, or an invalid row.
    QPair<QModelIndex, int> actionAt(const QPoint &pos) const;

    ListItemModel *m_model;
    ThumbnailCache *m_thumbnails;
    ListItemDelegate *m_delegate;
    QListView *m_view;
    QStackedLayout *m_stack;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyMessage = nullptr;
    MaterialButton *m_emptyAction = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_loadingPage = nullptr;
    QPointer<QLineEdit> m_buddy;
    Activation m_activation = Activation::DoubleClick;
    bool m_loading = false;
};
