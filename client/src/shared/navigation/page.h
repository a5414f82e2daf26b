#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class Navigator;

// Base of pages that take part in navigation beyond being shown: a page can refuse to close
// (unsaved changes) and finish with a result for the page that opened it. Plain widgets can be
// pushed too; they always close.
class Page : public QWidget
{
    Q_OBJECT

public:
    explicit Page(QWidget *parent = nullptr);

    // Asked before the page is closed by the back button, the Esc key or the window's close
    // button (not before a programmatic pop). May suspend, e.g. to ask "Descartar alterações?".
    virtual QCoro::Task<bool> canClose();

    Navigator *navigator() const;
    // Closes this page (wherever it is in the stack) with `result` for whoever pushed it.
    void finish(const QVariant &result = {});
};
