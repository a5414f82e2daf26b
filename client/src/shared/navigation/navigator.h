#pragma once

#include "shared/navigation/async_result.h"
#include "shared/navigation/async_result_source.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QStackedLayout;
class RouteObserver;

// The stack of pages in the main window. The first page (the gate) is always there; pages
// pushed above it cover it until they finish. `push` returns the page's result to await:
//
//     const QVariant saved = co_await navigator->push(new ProductFormPage);
//     if (!self) co_return;
//     if (saved.toBool()) reload();
//
// The back button of an app bar, the Esc key and the window's close button ask the page first
// (Page::canClose); pop, popToFirst and replace do not.
class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Sets, or swaps, the page at the bottom. Pages pushed above it stay open and on top.
    void setFirstPage(QWidget *page);
    QWidget *firstPage() const;

    // Takes ownership of the page and shows it on top.
    AsyncResult push(QWidget *page);
    // Shows `page` in place of the top page, which finishes with `result`; on the first page
    // this is setFirstPage.
    AsyncResult replace(QWidget *page, const QVariant &result = {});
    // Closes the top page with `result`. The first page is never popped.
    void pop(const QVariant &result = {});
    // Closes `page` wherever it is above the first page.
    void removePage(QWidget *page, const QVariant &result = {});
    // Closes every page above the first; each one's result is null.
    void popToFirst();
    // Closes the top page if it agrees (Page::canClose); true when it was closed.
    QCoro::Task<bool> maybePop();

    int depth() const;
    bool canPop() const;
    QWidget *currentPage() const;
    QWidget *pageAt(int index) const;
    int indexOf(const QWidget *page) const;
    // The stack position of the page that holds `widget`, or -1.
    int indexOfPageContaining(const QWidget *widget) const;

    void addObserver(RouteObserver *observer);
    void removeObserver(RouteObserver *observer);

    // The nearest navigator that hosts `widget`, or null.
    static Navigator *of(const QWidget *widget);

signals:
    void currentPageChanged(QWidget *page);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> page;
        AsyncResultSource result;
        QPointer<QWidget> savedFocus;
    };

    void removeEntries(int from, const QVariant &result);
    void onPageDestroyed(QObject *page);
    void showTop(QWidget *focusTarget);
    void watchWindow();
    bool hasGuardedPages() const;
    QCoro::Task<> closeWindowWhenAllowed();

    QStackedLayout *m_stack = nullptr;
    std::vector<Entry> m_entries;
    QList<QPointer<RouteObserver>> m_observers;
    QPointer<QWidget> m_window;
    bool m_closeApproved = false;
    bool m_closeCheckRunning = false;
    bool m_popCheckRunning = false;
};
