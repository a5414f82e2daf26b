#pragma once

#include "shared/utils/asset_names.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class ListRow;
class TextField;
class IconButton;

// One item of a searchable list as the sheet shows it.
struct PickerRow
{
    QString label;
    QString subtitle;
    QString imagePath; // in the photo bucket; empty for no picture
    bool selected = false;
};

// Whether a row is shown for the typed text: its label or subtitle contains the text, compared
// without accents or case; with more than two digits typed, their digits also match the digits
// of the label or subtitle, so "123.456" finds "123456".
bool pickerRowMatches(const QString &typed, const PickerRow &row);

// The content of the picker's bottom sheet: a title with a close button, a search field and
// the filtered rows. Choosing a row closes the sheet with the row's index.
class SearchablePickerSheet : public QWidget
{
    Q_OBJECT

public:
    SearchablePickerSheet(const QString &title, const QString &searchLabel, QList<PickerRow> rows,
                          const QString &imageFallbackAsset, QWidget *parent = nullptr);

    TextField *searchField() const { return m_search; }
    // The indexes on view, in display order.
    QList<int> visibleRows() const;
    ListRow *row(int index) const;
    // The "no result" line, empty while hidden.
    QString emptyText() const;

private:
    void applyFilter(const QString &typed);
    QCoro::Task<void> loadPicture(int index, QString path);

    QList<PickerRow> m_rows;
    QList<ListRow *> m_rowWidgets;
    TextField *m_search = nullptr;
    IconButton *m_clear = nullptr;
    QLabel *m_empty = nullptr;
};

// Opens the sheet (75 % of the window's height) and gives the chosen row's index, or -1 when it
// was closed without a choice.
QCoro::Task<int> showSearchablePickerRows(QWidget *context, QString title, QString searchLabel,
                                          QList<PickerRow> rows, QString imageFallbackAsset);

template<typename T>
struct SearchablePickerOptions
{
    std::function<QString(const T &)> imageOf;
    QString imageFallbackAsset = AssetNames::productPlaceholder;
    // Marks the current choice with a check.
    std::function<bool(const T &)> isSelected;
};

template<typename T>
QList<PickerRow> pickerRowsOf(const QList<T> &items, const std::function<QString(const T &)> &labelOf,
                              const std::function<QString(const T &)> &subtitleOf,
                              const SearchablePickerOptions<T> &options = {})
{
    QList<PickerRow> rows;
    rows.reserve(items.size());
    for (const T &item : items) {
        rows.append({labelOf(item), subtitleOf ? subtitleOf(item) : QString(),
                     options.imageOf ? options.imageOf(item) : QString(),
                     options.isSelected && options.isSelected(item)});
    }
    return rows;
}

// A searchable list of any items in a bottom sheet; the chosen item, or none when closed.
template<typename T>
QCoro::Task<std::optional<T>> showSearchablePicker(QWidget *context, QString searchLabel, QList<T> items,
                                                   std::function<QString(const T &)> labelOf,
                                                   std::function<QString(const T &)> subtitleOf,
                                                   QString title, SearchablePickerOptions<T> options = {})
{
    QList<PickerRow> rows = pickerRowsOf(items, labelOf, subtitleOf, options);
    const int chosen = co_await showSearchablePickerRows(context, std::move(title), std::move(searchLabel),
                                                         std::move(rows), options.imageFallbackAsset);
    if (chosen < 0 || chosen >= items.size())
        co_return std::nullopt;
    co_return items.at(chosen);
}
