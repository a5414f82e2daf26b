/*
 * Queues a window's snack bars and shows them one at a time. showMessage creates a hidden bar as a
 * child of the window and appends it; showNext takes queued bars in order while nothing is shown,
 * starts a single-shot timer owned by the bar, then places and raises it. dismiss is reached from
 * that timer, from the bar's action, or from dismissCurrent; it hides the current bar, emits
 * dismissed, schedules its deletion and shows the next bar. An event filter on the window
 * re-places the current bar on every resize.
 */
#include "shared/widgets/snack_bar_host.h"

#include "shared/widgets/material_paint.h"
#include "shared/widgets/snack_bar.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int margin = 16;
constexpr int minimumWidth = 344;
constexpr int maximumWidth = 640;

} // namespace

SnackBarHost::SnackBarHost(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Lets eventFilter see the window's resizes.
    window->installEventFilter(this);
}

SnackBarHost *SnackBarHost::of(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    // The host is parented to the window, so searching the window's direct children finds it on
    // later calls instead of making a second one.
    if (auto *host = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackBarHost(window);
}

SnackBar *SnackBarHost::showMessage(const QString &message, const QString &actionText)
{
    auto *bar = new SnackBar(message, actionText, m_window);
    bar->hide();
    // dismiss ignores any bar that is not current, so this only acts on the bar on screen.
    connect(bar, &SnackBar::actionTriggered, this, [this, bar] { dismiss(bar); });
    m_queue.append(bar);
    if (!m_current)
        showNext();
    return bar;
}

void SnackBarHost::showNext()
{
    // Queue entries are QPointers; a bar deleted while waiting reads as null and is skipped. The
    // loop ends as soon as one bar is shown.
    while (!m_current && !m_queue.isEmpty()) {
        SnackBar *bar = m_queue.takeFirst();
        if (!bar)
            continue;
        m_current = bar;
        // The display time counts from when the bar appears, not from when it was queued.
        auto *timer = new QTimer(bar);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, bar] { dismiss(bar); });
        timer->start(m_duration);
        placeCurrent();
        bar->show();
        bar->raise();
    }
}

SnackBar *SnackBarHost::current() const
{
    return m_current;
}

int SnackBarHost::queuedCount() const
{
    return static_cast<int>(m_queue.size());
}

void SnackBarHost::dismissCurrent()
{
    if (m_current)
        dismiss(m_current);
}

std::chrono::milliseconds SnackBarHost::duration() const
{
    return m_duration;
}

void SnackBarHost::setDuration(std::chrono::milliseconds duration)
{
    m_duration = duration;
}

void SnackBarHost::setBottomInset(int inset)
{
    m_bottomInset = inset;
    placeCurrent();
}

void SnackBarHost::dismiss(SnackBar *bar)
{
    // Ignores null and non-current bars, so a timer timeout and an action click for the same bar
    // dismiss it only once.
    if (!bar || bar != m_current)
        return;
    bar->hide();
    m_current = nullptr;
    // Emitted before deleteLater, so receivers can still read the bar.
    emit bar->dismissed();
    // Later: this may run inside the bar's own action click.
    bar->deleteLater();
    showNext();
}

void SnackBarHost::placeCurrent()
{
    if (!m_current)
        return;
    // The bar's shadow lies inside its widget, so the margins are measured to the surface.
    const int shadow = MaterialPaint::elevationMargin(MaterialPaint::Elevation::Level3);
    const int available = m_window->width() - 2 * margin;
    // Example: with a 6 px shadow, a 300 px hint and an 800 px window, the surface is bound(344,
    // 288, 640) = 344 and the widget is 356. In a 300 px window the surface drops to the available
    // 268.
    const int width = qMin(available, qBound(minimumWidth, m_current->sizeHint().width() - 2 * shadow,
                                             maximumWidth));
    const int widgetWidth = width + 2 * shadow;
    const int height = m_current->heightForWidth(widgetWidth) > 0
                           ? m_current->heightForWidth(widgetWidth)
                           : m_current->sizeHint().height();
    // The shadow is added back to y, so the surface edge, not the widget edge, ends margin + inset
    // above the window's bottom.
    m_current->setGeometry((m_window->width() - widgetWidth) / 2,
                           m_window->height() - m_bottomInset - margin - height + shadow,
                           widgetWidth, height);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        placeCurrent();
    return QObject::eventFilter(watched, event);
}
