/*
 * Wraps a TextField in choice mode. It shows the chosen row's label, or an empty-choice text, and
 * opens the searchable picker sheet on a click, Space, Return or Enter (caught by an event filter)
 * or on the arrow button. openPicker is a coroutine: it marks the current row, awaits the sheet,
 * and on a valid index stores it, refreshes and emits chosen. m_opening blocks a second sheet
 * while one is open. refresh is where the shown text, tooltip and clear button are updated.
 */
#include "shared/widgets/searchable_dropdown_field.h"

#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

SearchableDropdownField::SearchableDropdownField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new TextField(label, this);
    m_field->setChoiceMode(true);
    m_clear = m_field->addTrailingButton(QStringLiteral("close"), QStringLiteral("Limpar"));
    IconButton *arrow = m_field->addTrailingButton(QStringLiteral("arrow_drop_down"), QString());
    // The arrow goes through the same m_opening guard as the event filter.
    connect(arrow, &IconButton::clicked, this, [this] {
        if (!m_opening)
            openPicker();
    });
    layout->addWidget(m_field);
    // Clearing is a user action, so unlike setCurrentIndex it emits chosen, here with -1.
    connect(m_clear, &IconButton::clicked, this, [this] {
        m_current = -1;
        refresh();
        emit chosen(-1);
    });
    // The line edit gets mouse and key events itself, so it is filtered as well as the field.
    m_field->installEventFilter(this);
    m_field->lineEdit()->installEventFilter(this);
    // Tab focus given to this widget lands on the field.
    setFocusProxy(m_field);
    refresh();
}

void SearchableDropdownField::setRows(QList<PickerRow> rows)
{
    m_rows = std::move(rows);
    // A choice past the end of the new rows is dropped: index 5 with 3 rows becomes -1. An index
    // still in range is kept, even if it now names another item.
    if (m_current >= m_rows.size())
        m_current = -1;
    refresh();
}

void SearchableDropdownField::setCurrentIndex(int index)
{
    // Any out-of-range index, negative or too large, means no choice.
    m_current = (index >= 0 && index < m_rows.size()) ? index : -1;
    refresh();
}

void SearchableDropdownField::setEmptyChoiceText(const QString &text)
{
    m_emptyChoiceText = text;
    refresh();
}

void SearchableDropdownField::setSearchLabel(const QString &text)
{
    m_searchLabel = text;
}

void SearchableDropdownField::setImageFallbackAsset(const QString &asset)
{
    m_imageFallbackAsset = asset;
}

void SearchableDropdownField::refresh()
{
    QString shown;
    if (m_current >= 0)
        shown = m_rows.at(m_current).label;
    else
        shown = m_emptyChoiceText.isEmpty() ? QStringLiteral("Selecionar") : m_emptyChoiceText;
    // Long choices end in an ellipsis instead of scrolling inside the read-only field.
    const QFontMetrics metrics(m_field->lineEdit()->font());
    // A narrower or not yet sized line edit still gets 40 px to elide into.
    const int room = qMax(40, m_field->lineEdit()->width());
    m_field->setText(metrics.elidedText(shown, Qt::ElideRight, room));
    // The tooltip always carries the full, unelided text.
    m_field->setToolTip(shown);
    // Only optional fields (with an empty-choice text) can be cleared.
    m_clear->setVisible(m_current >= 0 && !m_emptyChoiceText.isEmpty());
}

QSize SearchableDropdownField::sizeHint() const
{
    return m_field->sizeHint();
}

bool SearchableDropdownField::eventFilter(QObject *watched, QEvent *event)
{
    const bool opens = (event->type() == QEvent::MouseButtonRelease)
                       || (event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                               || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
    if (opens && !m_opening) {
        openPicker();
        // Returning true swallows the event, so the line edit itself never handles the click or
        // key.
        return true;
    }
    // A resize of the line edit elides the text again for the new width.
    if (event->type() == QEvent::Resize && watched == m_field->lineEdit())
        refresh();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> SearchableDropdownField::openPicker()
{
    const QPointer<SearchableDropdownField> self(this);
    m_opening = true;
    // The selected flags are set on a copy, so m_rows itself never carries them.
    QList<PickerRow> rows = m_rows;
    for (int i = 0; i < rows.size(); ++i)
        rows[i].selected = i == m_current;
    m_field->setActiveLook(true);
    const int index = co_await showSearchablePickerRows(this, m_label, m_searchLabel, std::move(rows),
                                                        m_imageFallbackAsset);
    // The field may be destroyed while the sheet is open, and its members must then not be
    // touched.
    if (!self)
        co_return;
    m_opening = false;
    m_field->setActiveLook(false);
    // -1 means the sheet was closed without a choice, so the current choice stays.
    if (index < 0)
        co_return;
    m_current = index;
    refresh();
    emit chosen(index);
}
