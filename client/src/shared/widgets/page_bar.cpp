/*
 * Shows the page position between previous and next icon buttons and forwards their clicks as
 * previousRequested and nextRequested, leaving the page change to the owner, which then calls
 * setPage. setPage clamps its input and refresh() rewrites the text and enables each button only
 * when a page exists in that direction. The cap note is a hidden word-wrapped label above the row
 * that setCapped toggles.
 */
#include "shared/widgets/page_bar.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageBar::PageBar(QWidget *parent)
    : QWidget(parent)
    , m_note(makeTextLabel(QString(), TextStyle::BodySmall, AppColors::onSurfaceVariant,
                           LabelFlag::Centred, this))
    , m_text(makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::onSurface,
                           LabelFlag::Centred, this))
    , m_previous(new IconButton(QStringLiteral("chevron_left"), this))
    , m_next(new IconButton(QStringLiteral("chevron_right"), this))
{
    m_note->setText(
        QStringLiteral("Mais de 300 registros — use o filtro Período para ver os mais antigos."));
    m_note->setWordWrap(true);
    m_note->hide();
    m_previous->setToolTip(QStringLiteral("Página anterior"));
    m_next->setToolTip(QStringLiteral("Próxima página"));
    connect(m_previous, &IconButton::clicked, this, &PageBar::previousRequested);
    connect(m_next, &IconButton::clicked, this, &PageBar::nextRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(4);
    layout->addWidget(m_note);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(m_previous);
    row->addWidget(m_text);
    row->addWidget(m_next);
    row->addStretch(1);
    layout->addLayout(row);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Starts as "1 de 1 página" with both buttons disabled.
    refresh();
}

void PageBar::setPage(int page, int pageCount)
{
    // setPage(5, 3) gives 3 pages at index 2; setPage(-1, 0) gives one page at index 0.
    m_pageCount = qMax(1, pageCount);
    m_page = qBound(0, page, m_pageCount - 1);
    refresh();
}

int PageBar::page() const
{
    return m_page;
}

int PageBar::pageCount() const
{
    return m_pageCount;
}

void PageBar::setCapped(bool capped)
{
    m_note->setVisible(capped);
}

bool PageBar::isCapped() const
{
    // isHidden rather than isVisible, so the answer does not depend on whether the bar itself is
    // shown.
    return !m_note->isHidden();
}

QString PageBar::pageText() const
{
    // Shown counting from 1, with the plural s for any count but 1: index 1 of 3 reads "2 de 3
    // páginas".
    return QStringLiteral("%1 de %2 página%3")
        .arg(m_page + 1)
        .arg(m_pageCount)
        .arg(m_pageCount == 1 ? QString() : QStringLiteral("s"));
}

IconButton *PageBar::previousButton() const
{
    return m_previous;
}

IconButton *PageBar::nextButton() const
{
    return m_next;
}

void PageBar::refresh()
{
    m_text->setText(pageText());
    m_previous->setEnabled(m_page >= 1);
    m_next->setEnabled(m_page < m_pageCount - 1);
}
