#pragma once

#include "shared/widgets/list_item.h"

#include <QAbstractListModel>

#include <vector>

// The rows of a long list over a vector of records. Pages replace the whole vector at once
// (thousands of rows cost one reset, not one insertion each) or append a page of rows; a list
// loaded page by page says there is more and receives moreRequested() when the view nears the
// end.
class ListItemModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SubtitleRole,
        TrailingTextRole,
        PicturePathRole,
        // The whole record, for the delegate.
        ItemRole,
    };

    explicit ListItemModel(QObject *parent = nullptr);

    void setItems(std::vector<ListItem> items);
    void appendItems(std::vector<ListItem> items);
    void clear();
    // Replaces one row in place, keeping the selection and the scroll position.
    void setItem(int row, ListItem item);

    const ListItem &item(int row) const;
    // The row holding `id`, or -1.
    int rowOf(const QVariant &id) const;

    // Whether the source has rows beyond those set; while true, the view's approach to the
    // end asks for them once until the next append (or replace) arrives.
    void setHasMore(bool hasMore);
    bool hasMore() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // What a screen reader reads for a row: the title, then the subtitle and the figure.
    static QString accessibleText(const ListItem &item);

signals:
    void moreRequested();

private:
    std::vector<ListItem> m_items;
    bool m_hasMore = false;
    bool m_fetching = false;
};
