/*
 * A stack of page widgets shown one at a time through a QStackedLayout. Each entry pairs a page
 * with the AsyncResultSource behind the AsyncResult that push returned, and with the focus to
 * restore when the page is uncovered. push, replace, pop, removePage and popToFirst keep m_entries
 * and the layout in step. Observers are notified before results are finished, and removed pages
 * are deleted later. A page destroyed elsewhere leaves through onPageDestroyed. Esc, and a close
 * of the window watched from the first show, first ask each Page subclass through its canClose
 * coroutine.
 */
#include "shared/navigation/navigator.h"

#include "shared/navigation/page.h"
#include "shared/navigation/route_observer.h"
#include "shared/widgets/modal_overlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStackedLayout>

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Focus rests on the navigator when the shown page has no focused control, so Esc reaches it.
    setFocusPolicy(Qt::ClickFocus);
}

Navigator::~Navigator()
{
    if (m_window)
        m_window->removeEventFilter(this);
    for (Entry &entry : m_entries) {
        // The pages are children deleted after this body runs. Disconnecting keeps their destroyed
        // signal from calling back into a half-destroyed navigator.
        if (entry.page)
            disconnect(entry.page, nullptr, this, nullptr);
        entry.result.finish(QVariant());
    }
}

void Navigator::setFirstPage(QWidget *page)
{
    if (!page)
        return;
    if (m_entries.empty()) {
        push(page);
        return;
    }
    // Only the bottom page is swapped; the entry keeps its result source, so whoever awaits the
    // first page is not finished.
    QWidget *old = m_entries.front().page;
    if (old == page)
        return;
    connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
    // Inserting below the current page keeps the current one shown.
    m_stack->insertWidget(0, page);
    m_entries.front().page = page;
    m_entries.front().savedFocus = nullptr;
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The new first page becomes visible only when it is also the top page.
    if (m_entries.size() == 1)
        showTop(nullptr);
}

QWidget *Navigator::firstPage() const
{
    return m_entries.empty() ? nullptr : m_entries.front().page.data();
}

AsyncResult Navigator::push(QWidget *page)
{
    // A null page, or one already stacked, gets an already-finished null result, so an entry never
    // appears twice.
    if (!page || indexOf(page) >= 0)
        return AsyncResult();
    QWidget *covered = currentPage();
    if (!m_entries.empty()) {
        // Focus is saved only when it sits inside the covered page, so uncovering the page
        // restores it.
        QWidget *focused = QApplication::focusWidget();
        if (covered && covered->isAncestorOf(focused))
            m_entries.back().savedFocus = focused;
    }
    connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
    m_stack->addWidget(page);
    // The entry is added before showTop so that currentPage is the new page.
    m_entries.push_back(Entry{page, AsyncResultSource(), nullptr});
    AsyncResult result = m_entries.back().result.result();
    showTop(nullptr);
    // The covered page is null on the very first push.
    for (const QPointer<RouteObserver> &observer : std::as_const(m_observers)) {
        if (observer)
            observer->notifyPushed(page, covered);
    }
    return result;
}

AsyncResult Navigator::replace(QWidget *page, const QVariant &result)
{
    if (!page)
        return AsyncResult();
    // With no pages or one page, the first page is swapped instead. The returned result is that
    // entry's own, and the given result is not used.
    if (m_entries.size() <= 1) {
        setFirstPage(page);
        return m_entries.front().result.result();
    }
    // The old top page is taken out without showing the page beneath it; push then shows the new
    // page. Observers see a pop with no revealed page, followed by the push.
    Entry old = std::move(m_entries.back());
    m_entries.pop_back();
    if (old.page) {
        disconnect(old.page, nullptr, this, nullptr);
        m_stack->removeWidget(old.page);
        old.page->hide();
        old.page->deleteLater();
    }
    for (const QPointer<RouteObserver> &observer : std::as_const(m_observers)) {
        if (observer)
            observer->notifyPopped(old.page, nullptr);
    }
    old.result.finish(result);
    return push(page);
}

void Navigator::pop(const QVariant &result)
{
    if (canPop())
        removeEntries(depth() - 1, result);
}

void Navigator::removePage(QWidget *page, const QVariant &result)
{
    const int index = indexOf(page);
    // -1 (not stacked) and 0 (the first page) are both refused, so the first page cannot be
    // removed this way.
    if (index < 1)
        return;
    if (index == depth() - 1) {
        removeEntries(index, result);
        return;
    }
    // A page under the top one: take it out without changing what is shown.
    Entry entry = std::move(m_entries[static_cast<size_t>(index)]);
    m_entries.erase(m_entries.begin() + index);
    disconnect(page, nullptr, this, nullptr);
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
    for (const QPointer<RouteObserver> &observer : std::as_const(m_observers)) {
        if (observer)
            observer->notifyPopped(page, nullptr);
    }
    entry.result.finish(result);
}

void Navigator::popToFirst()
{
    if (canPop())
        removeEntries(1, QVariant());
}

// `from` is the first index removed. For example, depth 4 with from 1 removes entries 3, 2 and 1
// in that order. Entry 3 gets `result`, the others get null, and only the notice for entry 1 names
// the revealed page.
void Navigator::removeEntries(int from, const QVariant &result)
{
    // Top first, so every closed page learns it was popped before the revealed one is told.
    std::vector<Entry> removed;
    while (static_cast<int>(m_entries.size()) > from) {
        removed.push_back(std::move(m_entries.back()));
        m_entries.pop_back();
    }
    QWidget *revealed = currentPage();
    for (Entry &entry : removed) {
        if (!entry.page)
            continue;
        disconnect(entry.page, nullptr, this, nullptr);
        m_stack->removeWidget(entry.page);
        entry.page->hide();
        // Later: the page may be inside its own click handler (a "Salvar" that finishes it).
        entry.page->deleteLater();
    }
    // Restores the focus saved when the revealed page was covered.
    showTop(m_entries.empty() ? nullptr : m_entries.back().savedFocus.data());
    for (size_t i = 0; i < removed.size(); ++i) {
        const bool last = i + 1 == removed.size();
        for (const QPointer<RouteObserver> &observer : std::as_const(m_observers)) {
            if (observer)
                observer->notifyPopped(removed[i].page, last ? revealed : nullptr);
        }
    }
    // Results finish last, once the stack and the observers are consistent; their waiters resume
    // later from the event loop.
    for (size_t i = 0; i < removed.size(); ++i)
        removed[i].result.finish(i == 0 ? result : QVariant());
}

QCoro::Task<bool> Navigator::maybePop()
{
    // The flag keeps repeated Esc presses from starting a second check while one is awaiting
    // canClose.
    if (!canPop() || m_popCheckRunning)
        co_return false;
    QPointer<Navigator> self(this);
    QPointer<QWidget> page = currentPage();
    bool allowed = true;
    if (auto *guarded = qobject_cast<Page *>(page.data())) {
        m_popCheckRunning = true;
        allowed = co_await guarded->canClose();
        // The navigator may be destroyed during the await; in that case no member is touched.
        if (!self)
            co_return false;
        m_popCheckRunning = false;
    }
    // The page may have been removed or covered during the wait, so it is popped only if it is
    // still on top.
    if (!allowed || !page || currentPage() != page)
        co_return false;
    removePage(page);
    co_return true;
}

int Navigator::depth() const
{
    return static_cast<int>(m_entries.size());
}

bool Navigator::canPop() const
{
    return m_entries.size() > 1;
}

QWidget *Navigator::currentPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}

QWidget *Navigator::pageAt(int index) const
{
    if (index < 0 || index >= depth())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].page;
}

int Navigator::indexOf(const QWidget *page) const
{
    if (!page)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].page == page)
            return static_cast<int>(i);
    }
    return -1;
}

int Navigator::indexOfPageContaining(const QWidget *widget) const
{
    // Walks up to the ancestor that is a direct child of the navigator, which is a page. A widget
    // outside the navigator gives -1.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == this)
            return indexOf(w);
    }
    return -1;
}

void Navigator::addObserver(RouteObserver *observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void Navigator::removeObserver(RouteObserver *observer)
{
    m_observers.removeAll(observer);
}

Navigator *Navigator::of(const QWidget *widget)
{
    // The walk starts at the parent, so a navigator passed in finds the one enclosing it, not
    // itself.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w))
            return navigator;
    }
    return nullptr;
}

void Navigator::onPageDestroyed(QObject *page)
{
    // A page deleted by someone else leaves the stack, and whoever awaits it gets null.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Matches an entry whose guarded pointer already reads null or one that still points at
        // the object. Only one entry leaves per signal.
        if (m_entries[i].page == nullptr || m_entries[i].page == page) {
            // The shown page changes only when the top entry left.
            const bool wasTop = i + 1 == m_entries.size();
            AsyncResultSource source = m_entries[i].result;
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            source.finish(QVariant());
            if (wasTop)
                showTop(m_entries.empty() ? nullptr : m_entries.back().savedFocus.data());
            return;
        }
    }
}

void Navigator::showTop(QWidget *focusTarget)
{
    QWidget *top = currentPage();
    if (!top)
        return;
    if (m_stack->currentWidget() != top)
        m_stack->setCurrentWidget(top);
    // The saved target is used only if it is still inside the top page and enabled. Otherwise the
    // navigator takes focus, so Esc still reaches keyPressEvent.
    if (focusTarget && top->isAncestorOf(focusTarget) && focusTarget->isEnabled())
        focusTarget->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    // Emitted on every call, even when the top page did not change.
    emit currentPageChanged(top);
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Esc pops only when no modal overlay is topmost on this window. The check task is started
        // and not awaited.
        if (!ModalOverlay::topmost(window()))
            maybePop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
}

void Navigator::watchWindow()
{
    QWidget *current = window();
    // Reparenting can change the top-level window; the filter follows it.
    if (m_window == current)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = current;
    m_window->installEventFilter(this);
}

bool Navigator::hasGuardedPages() const
{
    for (const Entry &entry : m_entries) {
        if (qobject_cast<Page *>(entry.page.data()))
            return true;
    }
    return false;
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // m_closeApproved is true only during the queued re-close, which lets that one close pass.
        if (m_closeApproved || !hasGuardedPages())
            return QWidget::eventFilter(watched, event);
        // The pages answer asynchronously: refuse now, close again once all have agreed.
        event->ignore();
        if (!m_closeCheckRunning)
            closeWindowWhenAllowed();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> Navigator::closeWindowWhenAllowed()
{
    m_closeCheckRunning = true;
    QPointer<Navigator> self(this);
    QList<QPointer<Page>> pages;
    // Pages are asked from the top down, and the first refusal stops the close.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (auto *page = qobject_cast<Page *>(it->page.data()))
            pages.append(page);
    }
    for (const QPointer<Page> &page : std::as_const(pages)) {
        if (!page)
            continue;
        const bool allowed = co_await page->canClose();
        if (!self)
            co_return;
        // A refusal clears the flag, so a later close attempt starts a fresh check.
        if (!allowed) {
            m_closeCheckRunning = false;
            co_return;
        }
    }
    m_closeCheckRunning = false;
    // Queued: when every page answered at once we are still inside the refused close event,
    // and Qt ignores a close() issued from there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_window)
                return;
            m_closeApproved = true;
            m_window->close();
            m_closeApproved = false;
        },
        Qt::QueuedConnection);
}
