/*
 * Covers the whole window with a child widget that paints an optional scrim and a subclass-shaped
 * panel, and hands back an awaitable result. The constructor parents it to the context's top-level
 * window and filters that window's resizes, so the overlay keeps matching it. open() sizes it,
 * places the panel through the subclass's panelGeometry, raises and shows it, and takes focus.
 * done() is the one way to close: it hides, restores the earlier focus, emits finished, completes
 * the result and schedules deletion.
 */
#include "shared/widgets/modal_overlay.h"

#include "app/theme/app_colors.h"
#include "shared/widgets/material_paint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// With no context the overlay has no parent, so open() skips sizing and no resize filter is
// installed.
ModalOverlay::ModalOverlay(QWidget *context)
    : QWidget(context ? context->window() : nullptr)
    , m_panel(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The panel's layout requests reach eventFilter, which re-fits the panel while visible, so
    // content that grows or shrinks moves the panel with it.
    m_panel->installEventFilter(this);
    hide();
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

ModalOverlay::~ModalOverlay()
{
    // Whoever awaits an overlay whose window went away still gets an answer.
    m_result.finish(QVariant());
}

AsyncResult ModalOverlay::open()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
    // Kept in a QPointer so done() gives focus back only if that widget still exists.
    m_previousFocus = QApplication::focusWidget();
    updatePanelGeometry();
    // raise() also puts the overlay last among the window's children, which topmost() relies on to
    // find the one on top.
    raise();
    show();
    // Word-wrapped text only reports its height for a width once it is polished, on show.
    updatePanelGeometry();
    setFocus(Qt::PopupFocusReason);
    return m_result.result();
}

void ModalOverlay::done(const QVariant &result)
{
    // Guards against a second close, such as Esc and a scrim click both arriving before the
    // deferred deletion runs.
    if (m_done)
        return;
    m_done = true;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::PopupFocusReason);
    // The signal is emitted before the awaited result is finished.
    emit finished(result);
    m_result.finish(result);
    // Deferred so callers still on the stack, such as the key or mouse handler that called done(),
    // return through a live object.
    deleteLater();
}

AsyncResult ModalOverlay::result() const
{
    return m_result.result();
}

bool ModalOverlay::isDone() const
{
    return m_done;
}

bool ModalOverlay::isDismissible() const
{
    return m_dismissible;
}

void ModalOverlay::setDismissible(bool dismissible)
{
    m_dismissible = dismissible;
}

QWidget *ModalOverlay::panel() const
{
    return m_panel;
}

ModalOverlay *ModalOverlay::topmost(const QWidget *window)
{
    if (!window)
        return nullptr;
    // Only direct children are searched, so an overlay parented deeper in the window is not found.
    const QList<ModalOverlay *> overlays =
        window->findChildren<ModalOverlay *>(QString(), Qt::FindDirectChildrenOnly);
    // raise() moves a widget to the end of its parent's children, so the last open one is on top.
    for (auto it = overlays.crbegin(); it != overlays.crend(); ++it) {
        // An overlay already done but not yet deleted is skipped, and so is one never opened.
        if (!(*it)->isDone() && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}

ModalOverlay *ModalOverlay::of(const QWidget *widget)
{
    // The walk starts at the parent, so passing an overlay itself returns the overlay that holds
    // it, not the overlay.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(w))
            return overlay;
    }
    return nullptr;
}

void ModalOverlay::updatePanelGeometry()
{
    const QRect geometry = panelGeometry(rect());
    // Comparing first avoids a repaint when a layout request leaves the panel where it was.
    if (geometry != m_panel->geometry()) {
        m_panel->setGeometry(geometry);
        update();
    }
}

void ModalOverlay::setScrimVisible(bool visible)
{
    m_scrimVisible = visible;
    update();
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scrim is the scrim colour at 32% opacity over the whole overlay.
    if (m_scrimVisible)
        painter.fillRect(rect(), MaterialPaint::withAlpha(AppColors::scrim, 0.32));
    // The subclass draws the panel's background here, under the panel's child widgets.
    paintPanel(painter, QRectF(m_panel->geometry()));
}

void ModalOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updatePanelGeometry();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted even when not dismissible: Esc must not travel on to the page underneath.
        event->accept();
        if (m_dismissible)
            done(QVariant());
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted in every case so no press passes through to the page beneath; a press on the
    // panel's empty area, which no child takes, also ends here and does not close.
    event->accept();
    if (m_dismissible && !m_panel->geometry().contains(event->position().toPoint()))
        done(QVariant());
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the overlay covering the window as it resizes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if (watched == m_panel && event->type() == QEvent::LayoutRequest && isVisible())
        updatePanelGeometry();
    return QWidget::eventFilter(watched, event);
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    QWidget *start = QApplication::focusWidget();
    // When focus is outside the overlay, for example still on the page beneath, the walk starts
    // from the overlay itself.
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget *candidate = start;
    // The focus chain runs through the whole window; keep to the panel's controls.
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            break;
        if (m_panel->isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus)
            && candidate->isVisible() && candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // True even when no control qualifies, so Tab never moves focus out to the page.
    return true;
}
