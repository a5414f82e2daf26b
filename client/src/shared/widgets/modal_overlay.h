#pragma once

#include "shared/navigation/async_result.h"
#include "shared/navigation/async_result_source.h"

#include <QPointer>
#include <QWidget>

// Base of the modal surfaces drawn inside the window over a scrim: dialogs and bottom sheets.
// They live in the window rather than as separate windows, so they look the same on every
// desktop, and they finish with an awaitable result. Esc and a click on the scrim dismiss them
// with a null result unless they are made non-dismissible; Tab stays inside the panel.
class ModalOverlay : public QWidget
{
    Q_OBJECT

public:
    ~ModalOverlay() override;

    // Shows the overlay over its window and returns the result to await.
    AsyncResult open();
    // Closes with `result`; later calls are ignored.
    void done(const QVariant &result = {});
    AsyncResult result() const;
    bool isDone() const;

    bool isDismissible() const;
    void setDismissible(bool dismissible);

    // The area where subclasses and callers put content (it gets a layout from the subclass).
    QWidget *panel() const;

    // The open overlay nearest the top of `window`, or null.
    static ModalOverlay *topmost(const QWidget *window);
    // The overlay that holds `widget`, so content can close its own dialog or sheet.
    static ModalOverlay *of(const QWidget *widget);

signals:
    void finished(const QVariant &result);

protected:
    // `context` is any widget of the window to cover.
    explicit ModalOverlay(QWidget *context);

    virtual QRect panelGeometry(const QRect &area) const = 0;
    virtual void paintPanel(QPainter &painter, const QRectF &panelRect) const = 0;
    void updatePanelGeometry();
    // Menus leave the page undimmed; dialogs and sheets dim it.
    void setScrimVisible(bool visible);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *m_panel = nullptr;
    AsyncResultSource m_result;
    QPointer<QWidget> m_previousFocus;
    bool m_dismissible = true;
    bool m_scrimVisible = true;
    bool m_done = false;
};
