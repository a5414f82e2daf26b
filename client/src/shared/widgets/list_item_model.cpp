/*
 * Holds the list's rows in a vector and serves them to views through Qt's item roles, with
 * ItemRole handing the whole record to the delegate. setItems swaps the vector under one model
 * reset, appendItems adds a page under one row insertion, and setItem changes one row through
 * dataChanged. Paging follows the view's canFetchMore and fetchMore calls: m_hasMore says the
 * source has more, m_fetching blocks repeated requests, and both setItems and appendItems clear
 * m_fetching so the next approach to the end may ask again.
 */
#include "shared/widgets/list_item_model.h"

#include <iterator>

ListItemModel::ListItemModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void ListItemModel::setItems(std::vector<ListItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    m_fetching = false;
    endResetModel();
}

void ListItemModel::appendItems(std::vector<ListItem> items)
{
    // Cleared before the empty check, so even an empty page ends the pending request; if hasMore
    // is still true, the next scroll near the end asks once more.
    m_fetching = false;
    if (items.empty())
        return;
    const int first = rowCount();
    // The inserted span is first to first+n-1; e.g. 50 rows present and 20 arriving insert rows 50
    // to 69.
    beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
    m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    endInsertRows();
}

void ListItemModel::clear()
{
    setItems({});
}

void ListItemModel::setItem(int row, ListItem item)
{
    // Rows out of range are ignored, including the -1 that rowOf returns for an unknown id.
    if (row < 0 || row >= rowCount())
        return;
    m_items[static_cast<size_t>(row)] = std::move(item);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

const ListItem &ListItemModel::item(int row) const
{
    // at() throws std::out_of_range for a bad row, unlike setItem, which ignores one.
    return m_items.at(static_cast<size_t>(row));
}

int ListItemModel::rowOf(const QVariant &id) const
{
    // Linear scan using QVariant equality; when ids repeat, the first match wins.
    for (size_t row = 0; row < m_items.size(); ++row) {
        if (m_items[row].id == id)
            return static_cast<int>(row);
    }
    return -1;
}

void ListItemModel::setHasMore(bool hasMore)
{
    m_hasMore = hasMore;
    // Ending paging also drops a pending request, so a later setHasMore(true) can fetch straight
    // away.
    if (!hasMore)
        m_fetching = false;
}

bool ListItemModel::hasMore() const
{
    return m_hasMore;
}

int ListItemModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant ListItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const ListItem &row = m_items[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        return accessibleText(row);
    case IdRole:
        return row.id;
    case SubtitleRole:
        return row.subtitle;
    case TrailingTextRole:
        return row.trailingText;
    case PicturePathRole:
        return row.picturePath;
    case ItemRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> ListItemModel::roleNames() const
{
    // Starts from the base names so the standard roles such as display stay reachable by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(SubtitleRole, "subtitle");
    names.insert(TrailingTextRole, "trailingText");
    names.insert(PicturePathRole, "picturePath");
    names.insert(ItemRole, "item");
    return names;
}

bool ListItemModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_hasMore && !m_fetching;
}

void ListItemModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The view asks on every scroll near the end; one request is enough until rows arrive.
    m_fetching = true;
    emit moreRequested();
}

QString ListItemModel::accessibleText(const ListItem &item)
{
    QStringList parts{item.title};
    // Empty parts are skipped so no blank sits between commas, but the title always comes first;
    // e.g. title Coffee, no subtitle, figure 12.00 and chip Paid read "Coffee, 12.00, Paid".
    for (const QString &part : {item.subtitle, item.trailingText}) {
        if (!part.isEmpty())
            parts << part;
    }
    for (const ListChip &chip : item.chips)
        parts << chip.text;
    return parts.join(QStringLiteral(", "));
}
