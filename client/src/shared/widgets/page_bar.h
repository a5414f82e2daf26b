#pragma once

#include <QWidget>

class IconButton;
class QLabel;

// The bar under a paged list: "Página anterior", "{n} de {total} páginas", "Próxima página",
// and above them, when the list was cut at its limit, a note that older rows are reached by
// narrowing the period.
class PageBar : public QWidget
{
    Q_OBJECT

public:
    explicit PageBar(QWidget *parent = nullptr);

    // `page` counts from 0; the count is at least 1.
    void setPage(int page, int pageCount);
    int page() const;
    int pageCount() const;

    void setCapped(bool capped);
    bool isCapped() const;

    QString pageText() const;
    IconButton *previousButton() const;
    IconButton *nextButton() const;

signals:
    void previousRequested();
    void nextRequested();

private:
    void refresh();

    QLabel *m_note = nullptr;
    QLabel *m_text = nullptr;
    IconButton *m_previous = nullptr;
    IconButton *m_next = nullptr;
    int m_page = 0;
    int m_pageCount = 1;
};
