/*
 * Wraps a QListView over a ListItemModel in a stacked layout that shows the rows, an empty page or
 * a loading spinner. state() picks the page whenever the model resets, gains or loses rows, or
 * loading changes. eventFilter on the view, its viewport and an optional search field handles
 * Enter activation, type-to-search, row action buttons, their tooltips and press feedback. Clicks
 * reach activate() only in the chosen activation mode. Signals identify items by their IdRole
 * value, not by row.
 */
#include "shared/widgets/item_list.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"
#include "shared/widgets/thumbnail_cache.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int emptyIconSize = 48;

// Keys that are typing, not navigation: printable text without a shortcut modifier, and the
// correction keys.
bool isTyping(const QKeyEvent *event)
{
    // A shortcut modifier means a command, so it is not typing; Shift alone is still typing, so
    // Shift+A counts and Ctrl+F does not.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_Backspace)
        return true;
    const QString text = event->text();
    // Keys whose text is empty or starts with a non-printable character, such as arrows, stay with
    // the list for navigation.
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

ItemList::ItemList(QWidget *parent)
    : QWidget(parent)
    , m_model(new ListItemModel(this))
    , m_thumbnails(new ThumbnailCache(this))
    , m_delegate(new ListItemDelegate(m_thumbnails, this))
    , m_view(new QListView)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    // Every row has the delegate's height: the view places them without measuring each.
    m_view->setUniformItemSizes(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalScrollBar()->setSingleStep(24);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setFocusPolicy(Qt::StrongFocus);
    // The view gets key presses; its viewport gets the mouse and tooltip events.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // Focusing the list focuses the view, so keyboard navigation works at once.
    setFocusProxy(m_view);

    m_emptyPage = buildEmptyState();
    m_loadingPage = buildLoadingState();
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_loadingPage);

    // Thumbnails arrive after rows are painted, so each arrival repaints the viewport.
    connect(m_thumbnails, &ThumbnailCache::thumbnailChanged, m_view->viewport(),
            qOverload<>(&QWidget::update));
    // Any change in row count can switch between the rows page and the empty page.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ItemList::updateState);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ItemList::updateState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ItemList::updateState);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_activation == Activation::SingleClick)
            activate(index);
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_activation == Activation::DoubleClick)
            activate(index);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // When the current index becomes invalid, this emits an invalid QVariant.
                emit currentChanged(current.data(ListItemModel::IdRole));
            });
    updateState();
}

QWidget *ItemList::buildEmptyState()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    m_emptyIcon = new QLabel(page);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    m_emptyMessage = makeTextLabel(QString(), TextStyle::BodyLarge, AppColors::onSurfaceVariant,
                                   LabelFlag::WordWrap | LabelFlag::Centred, page);
    // The full width: a word-wrapped label given only its own hint cuts its second line.
    layout->addWidget(m_emptyMessage);
    layout->addSpacing(24);
    m_emptyAction = new MaterialButton(MaterialButton::Variant::Tonal, QString(), page);
    m_emptyAction->hide();
    layout->addWidget(m_emptyAction, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_emptyAction, &MaterialButton::clicked, this, &ItemList::emptyActionTriggered);
    // Called only after the icon, message and button exist, since it writes to all three.
    setEmptyState(QStringLiteral("inbox"), QStringLiteral("Nada por aqui ainda."));
    return page;
}

QWidget *ItemList::buildLoadingState()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new CircularProgress(page), 0, Qt::AlignCenter);
    return page;
}

ListItemModel *ItemList::model() const
{
    return m_model;
}

ListItemDelegate *ItemList::delegate() const
{
    return m_delegate;
}

QListView *ItemList::view() const
{
    return m_view;
}

void ItemList::setItems(std::vector<ListItem> items)
{
    // The current id is read before the reset and chosen again if it is still among the new items;
    // otherwise the view keeps whatever current index the reset left.
    const QVariant current = currentId();
    m_model->setItems(std::move(items));
    if (current.isValid())
        setCurrentId(current);
}

void ItemList::appendItems(std::vector<ListItem> items)
{
    m_model->appendItems(std::move(items));
}

void ItemList::setThumbnailSource(ThumbnailSource *source)
{
    m_thumbnails->setSource(source);
    m_view->viewport()->update();
}

ThumbnailCache *ItemList::thumbnails() const
{
    return m_thumbnails;
}

void ItemList::setActivation(Activation activation)
{
    m_activation = activation;
}

void ItemList::setSearchBuddy(QLineEdit *field)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = field;
    if (field)
        field->installEventFilter(this);
}

QVariant ItemList::currentId() const
{
    return m_view->currentIndex().data(ListItemModel::IdRole);
}

bool ItemList::setCurrentId(const QVariant &id)
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return false;
    const QModelIndex index = m_model->index(row);
    m_view->setCurrentIndex(index);
    // Scrolls the chosen row into view as well as making it current.
    m_view->scrollTo(index);
    return true;
}

void ItemList::setEmptyState(const QString &iconName, const QString &message,
                             const QString &actionText)
{
    // The pixmap is rendered at the widget's device pixel ratio at the time of the call.
    m_emptyIcon->setPixmap(MaterialIcon::pixmap(iconName, AppColors::onSurfaceVariant,
                                                emptyIconSize, devicePixelRatioF()));
    m_emptyMessage->setText(message);
    m_emptyAction->setText(actionText);
    // Empty action text hides the button.
    m_emptyAction->setVisible(!actionText.isEmpty());
}

QString ItemList::emptyMessage() const
{
    return m_emptyMessage->text();
}

MaterialButton *ItemList::emptyAction() const
{
    return m_emptyAction;
}

bool ItemList::isLoading() const
{
    return m_loading;
}

void ItemList::setLoading(bool loading)
{
    m_loading = loading;
    updateState();
}

ItemList::State ItemList::state() const
{
    // Loading takes precedence: a list that already has rows still shows the spinner.
    if (m_loading)
        return State::Loading;
    return m_model->rowCount() == 0 ? State::Empty : State::Rows;
}

void ItemList::updateState()
{
    switch (state()) {
    case State::Rows:
        m_stack->setCurrentWidget(m_view);
        break;
    case State::Empty:
        m_stack->setCurrentWidget(m_emptyPage);
        break;
    case State::Loading:
        m_stack->setCurrentWidget(m_loadingPage);
        break;
    }
}

void ItemList::activate(const QModelIndex &index)
{
    // Disabled rows and invalid indexes emit nothing.
    if (index.isValid() && (index.flags() & Qt::ItemIsEnabled))
        emit activated(index.data(ListItemModel::IdRole));
}

bool ItemList::forwardToBuddy(QKeyEvent *event)
{
    // Forwards only to a visible, enabled field, and only keys that count as typing.
    if (!m_buddy || !m_buddy->isVisible() || !m_buddy->isEnabled() || !isTyping(event))
        return false;
    m_buddy->setFocus(Qt::OtherFocusReason);
    // Typing goes on after what the field holds, even when all of it was selected.
    m_buddy->deselect();
    m_buddy->end(false);
    // A copy is sent, since the original is consumed by the view's filter; sendEvent delivers it
    // at once, so the field receives the keystroke that moved focus to it.
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->text(),
                    event->isAutoRepeat(), event->count());
    QCoreApplication::sendEvent(m_buddy, &typed);
    return true;
}

QPair<QModelIndex, int> ItemList::actionAt(const QPoint &pos) const
{
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid())
        return {};
    // The delegate finds which action button, if any, holds pos within the row's rectangle; -1
    // means none.
    const int action
        = m_delegate->actionAt(m_view->visualRect(index), m_model->item(index.row()), pos);
    return action < 0 ? QPair<QModelIndex, int>() : qMakePair(index, action);
}

bool ItemList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter activates the current row whatever the activation mode is.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            activate(m_view->currentIndex());
            return true;
        }
        if (forwardToBuddy(key))
            return true;
    } else if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Down in the search field moves focus into the list, making the first row current when
        // none is. It does this only when the rows page is showing.
        if (key->key() == Qt::Key_Down && m_model->rowCount() > 0
            && m_stack->currentWidget() == m_view) {
            if (!m_view->currentIndex().isValid())
                m_view->setCurrentIndex(m_model->index(0));
            m_view->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (watched == m_view->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            const auto [row, action] = actionAt(help->pos());
            // Over an action button the action's tooltip replaces the row's own; elsewhere the
            // event goes on to the view.
            if (row.isValid()) {
                const ListItem &item = m_model->item(row.row());
                QToolTip::showText(help->globalPos(), item.actions.at(action).toolTip,
                                   m_view->viewport());
                return true;
            }
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
            || type == QEvent::MouseButtonRelease) {
            // An action button takes its clicks whole: the row is neither selected nor
            // activated under it.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const auto [row, action] = actionAt(mouse->position().toPoint());
            // Only left-button events over an action are consumed: the release emits
            // actionTriggered, while the press and double-click are swallowed so that no selection
            // changes.
            if (row.isValid() && mouse->button() == Qt::LeftButton) {
                if (type == QEvent::MouseButtonRelease) {
                    const ListItem &item = m_model->item(row.row());
                    emit actionTriggered(item.id, item.actions.at(action).key);
                }
                return true;
            }
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Marks the pressed row for the delegate's press feedback; a release or the
                // pointer leaving clears it.
                m_delegate->setPressedIndex(m_view->indexAt(mouse->position().toPoint()));
                m_view->viewport()->update();
            }
        } else if (type == QEvent::MouseButtonRelease || type == QEvent::Leave) {
            m_delegate->setPressedIndex({});
            m_view->viewport()->update();
        }
    }
    // The base filter lets every event not consumed above go on to its target.
    return QWidget::eventFilter(watched, event);
}
