#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

class QWidget;
class SnackBar;

// Keeps the snack bars of a window, one shown at a time: each stays for the display time (4 s)
// or until its action is pressed or dismissCurrent() is called; messages given meanwhile wait
// in order and follow. One host per top-level window, made on first use.
class SnackBarHost : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    // The host of `context`'s window.
    static SnackBarHost *of(QWidget *context);

    // The bar is shown now, or queued behind the one on screen.
    SnackBar *showMessage(const QString &message, const QString &actionText = {});
    SnackBar *current() const;
    int queuedCount() const;
    // Hides the shown bar; the next queued one follows.
    void dismissCurrent();

    std::chrono::milliseconds duration() const;
    void setDuration(std::chrono::milliseconds duration);

    // Space kept free under the snack bar (a bottom navigation bar).
    void setBottomInset(int inset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBarHost(QWidget *window);

    void placeCurrent();
    void showNext();
    void dismiss(SnackBar *bar);

    QWidget *m_window = nullptr;
    QPointer<SnackBar> m_current;
    QList<QPointer<SnackBar>> m_queue;
    std::chrono::milliseconds m_duration = defaultDuration;
    int m_bottomInset = 0;
};
