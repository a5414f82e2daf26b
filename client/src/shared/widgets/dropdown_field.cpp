/*
 * Turns a TextField in choice mode into a dropdown. Items are text/data pairs in m_items, and
 * m_current is the selected index or −1. showCurrent copies the selection into the field, or shows
 * the muted empty text when nothing is chosen. openMenu builds a PopupMenu from the items,
 * anchored to the field's outline in window coordinates. Its finished signal returns to
 * onMenuFinished, which clears m_menu and applies the pick through choose. setCurrentIndex emits
 * currentChanged on any change; choose, used by the menu and the arrow keys, also emits activated
 * when the pick differs.
 */
#include "shared/widgets/dropdown_field.h"

#include "app/theme/app_colors.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/text_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

DropdownField::DropdownField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_field(new TextField(label, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Giving the dropdown focus gives it to the inner field.
    setFocusProxy(m_field);
    setAttribute(Qt::WA_Hover);

    m_field->setChoiceMode(true);
    // The filter catches keys on the line edit before it handles them; see eventFilter.
    m_field->lineEdit()->installEventFilter(this);
    m_arrow = m_field->addTrailingButton(QStringLiteral("arrow_drop_down"), QString());
    // The arrow takes no focus, so Tab reaches only the field.
    m_arrow->setFocusPolicy(Qt::NoFocus);
    connect(m_arrow, &IconButton::clicked, this, &DropdownField::openMenu);
    showCurrent();
}

DropdownField::~DropdownField()
{
    // The menu lives on the window, not in the field: close it with the field.
    if (m_menu) {
        // Disconnecting first means a finished signal from the closing menu can no longer reach
        // onMenuFinished on an object being destroyed.
        disconnect(m_menu, nullptr, this, nullptr);
        m_menu->done();
    }
}

void DropdownField::addItem(const QString &text, const QVariant &value)
{
    // Duplicates are allowed. Adding an item changes neither the selection nor the shown text, and
    // an open menu is not updated.
    m_items.append({text, value});
}

void DropdownField::setItems(const QStringList &texts)
{
    // clear drops the selection, so the new items start with none selected.
    clear();
    for (const QString &text : texts)
        addItem(text);
}

void DropdownField::clear()
{
    m_items.clear();
    // The items are emptied first, so −1 is the only valid index. currentChanged(−1) fires only if
    // something was selected.
    setCurrentIndex(-1);
}

int DropdownField::count() const
{
    return static_cast<int>(m_items.size());
}

QString DropdownField::itemText(int index) const
{
    // An out-of-range index, including −1, returns a default Item: empty text and an invalid
    // QVariant.
    return m_items.value(index).text;
}

QVariant DropdownField::itemData(int index) const
{
    return m_items.value(index).data;
}

int DropdownField::findData(const QVariant &value) const
{
    for (int i = 0; i < count(); ++i) {
        // The first matching item wins, compared with QVariant's ==.
        if (m_items.at(i).data == value)
            return i;
    }
    return -1;
}

int DropdownField::currentIndex() const
{
    return m_current;
}

void DropdownField::setCurrentIndex(int index)
{
    // Out-of-range indexes become −1: setCurrentIndex(5) with three items clears the selection.
    if (index < -1 || index >= count())
        index = -1;
    // Setting the same index again emits nothing.
    if (index == m_current)
        return;
    m_current = index;
    showCurrent();
    emit currentChanged(index);
}

QString DropdownField::currentText() const
{
    return itemText(m_current);
}

QVariant DropdownField::currentData() const
{
    return itemData(m_current);
}

void DropdownField::setEmptyText(const QString &text)
{
    m_emptyText = text;
    showCurrent();
}

QString DropdownField::label() const
{
    return m_field->label();
}

void DropdownField::setLabel(const QString &label)
{
    m_field->setLabel(label);
}

void DropdownField::setHelperText(const QString &text)
{
    m_field->setHelperText(text);
    updateGeometry();
}

void DropdownField::setErrorText(const QString &text)
{
    m_field->setErrorText(text);
    updateGeometry();
}

QString DropdownField::errorText() const
{
    return m_field->errorText();
}

void DropdownField::setLeadingIconName(const QString &name)
{
    m_field->setLeadingIconName(name);
}

TextField *DropdownField::field() const
{
    return m_field;
}

bool DropdownField::isMenuOpen() const
{
    return m_menu != nullptr;
}

PopupMenu *DropdownField::menu() const
{
    return m_menu;
}

QSize DropdownField::sizeHint() const
{
    return m_field->sizeHint();
}

QSize DropdownField::minimumSizeHint() const
{
    return m_field->minimumSizeHint();
}

void DropdownField::showCurrent()
{
    const bool chosen = m_current >= 0;
    m_field->setText(chosen ? itemText(m_current) : m_emptyText);
    // The empty text is a hint, not a value: it is drawn in the muted colour.
    QPalette palette = m_field->lineEdit()->palette();
    // Active and Inactive are both set so the colour stays the same when the window loses focus;
    // the Disabled group is left alone.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text,
                         chosen ? QColor(AppColors::onSurface)
                                : QColor(AppColors::onSurfaceVariant));
    m_field->lineEdit()->setPalette(palette);
    // The cursor goes back to position 0 so long text shows from its start.
    m_field->lineEdit()->setCursorPosition(0);
}

void DropdownField::openMenu()
{
    // Does nothing when a menu is already open, when the field is disabled, or when there are no
    // items.
    if (m_menu || !isEnabled() || count() == 0)
        return;
    m_menu = new PopupMenu(this);
    for (const Item &item : std::as_const(m_items))
        m_menu->addItem(item.text);
    m_menu->setCurrentIndex(m_current);
    const QRect outline = m_field->outlineGeometry();
    // The outline is mapped into the window's coordinates because the menu is placed on the
    // window, not on the field.
    m_menu->setAnchor(QRect(m_field->mapTo(window(), outline.topLeft()), outline.size()));
    connect(m_menu, &PopupMenu::finished, this, &DropdownField::onMenuFinished);
    m_field->setActiveLook(true);
    m_arrow->setIconName(QStringLiteral("arrow_drop_up"));
    m_menu->popup();
}

void DropdownField::onMenuFinished(const QVariant &result)
{
    m_menu = nullptr;
    m_field->setActiveLook(false);
    m_arrow->setIconName(QStringLiteral("arrow_drop_down"));
    // An invalid result means the menu was dismissed, and the current selection is kept.
    if (result.isValid())
        choose(result.toInt());
}

void DropdownField::choose(int index)
{
    // Out-of-range indexes are ignored; this is what makes Down on an empty list do nothing.
    if (index < 0 || index >= count())
        return;
    const bool changed = index != m_current;
    setCurrentIndex(index);
    if (changed)
        emit activated(index);
}

bool DropdownField::event(QEvent *event)
{
    // The gallery pins preview states on the control; its field is what draws them.
    if (event->type() == QEvent::DynamicPropertyChange) {
        const MaterialPaint::PreviewState state = MaterialPaint::previewState(this);
        MaterialPaint::setPreviewState(m_field, state);
        // The active look stays on while a menu is open, whatever preview state is pinned.
        m_field->setActiveLook(m_menu || state == MaterialPaint::PreviewState::Focused);
    }
    return QWidget::event(event);
}

void DropdownField::mousePressEvent(QMouseEvent *event)
{
    // Only a left click inside the field's outline opens the menu. Clicks elsewhere, such as on
    // the helper text, go to the default handling.
    if (event->button() == Qt::LeftButton
        && m_field->outlineGeometry().contains(
            m_field->mapFrom(this, event->position().toPoint()))) {
        event->accept();
        openMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool DropdownField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            openMenu();
            // Returning true swallows the key so the line edit never handles it.
            return true;
        case Qt::Key_Down:
            if (alt)
                openMenu();
            else
                choose(qMin(m_current + 1, count() - 1));
            return true;
        case Qt::Key_Up:
            // Up stops at item 0 and does nothing from −1. Both arrow keys are swallowed even when
            // the selection does not change.
            if (!alt && m_current > 0)
                choose(m_current - 1);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
