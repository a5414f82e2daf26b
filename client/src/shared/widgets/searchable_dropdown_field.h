#pragma once

#include "shared/utils/asset_names.h"
#include "shared/widgets/searchable_picker.h"

#include <QCoroTask>
#include <QWidget>

class IconButton;
class TextField;

// A read-only form field showing the current choice of a list; tapping it opens the searchable
// picker. Items are given as rows (see pickerRowsOf); the choice is their index, -1 for none.
class SearchableDropdownField : public QWidget
{
    Q_OBJECT

public:
    explicit SearchableDropdownField(const QString &label, QWidget *parent = nullptr);

    void setRows(QList<PickerRow> rows);
    int currentIndex() const { return m_current; }
    // Changes what is shown; does not emit chosen.
    void setCurrentIndex(int index);
    // Shown with no choice; when set, a chosen value can also be cleared.
    void setEmptyChoiceText(const QString &text);
    void setSearchLabel(const QString &text);
    void setImageFallbackAsset(const QString &asset);

    TextField *field() const { return m_field; }
    IconButton *clearButton() const { return m_clear; }

    // Opens the picker; what the user does there is reported by chosen.
    QCoro::Task<void> openPicker();

    QSize sizeHint() const override;

signals:
    // The user chose the row at index, or cleared the field (-1).
    void chosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QString m_label;
    QList<PickerRow> m_rows;
    int m_current = -1;
    QString m_emptyChoiceText;
    QString m_searchLabel = QStringLiteral("Buscar...");
    QString m_imageFallbackAsset = AssetNames::productPlaceholder;
    TextField *m_field = nullptr;
    IconButton *m_clear = nullptr;
    bool m_opening = false;
};
