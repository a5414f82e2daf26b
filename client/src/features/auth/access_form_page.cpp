/*
 * Builds the frame shared by the access pages. A form column capped at columnWidth is centred by
 * stretches, across and down, inside a scroll area, under an optional app bar. Subclasses fill
 * column(). The first setHeader call inserts the icon, heading and intro at the top of that
 * column, and later calls only rewrite the two texts. The page, the scrolled content and the
 * viewport all leave their backgrounds unfilled, so the window's picture shows through.
 */
#include "features/auth/access_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 64;

} // namespace

AccessFormPage::AccessFormPage(const QString &appBarTitle, int columnWidth, QWidget *parent)
    : Page(parent)
{
    // Drawn on the brand picture of the window.
    setAutoFillBackground(false);
    auto *form = new QWidget;
    form->setMaximumWidth(columnWidth);
    m_column = new QVBoxLayout(form);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    // Centred by stretches, not an alignment, so wrapped texts get their height.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // A stretch of 100 against 1 on each side gives the form nearly all the width up to its
    // maximum. For example, a 400 cap in a 1000-pixel row leaves 300 to each side stretch.
    row->addWidget(form, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable and without a horizontal bar, the content follows the viewport's width, so wrapped
    // labels reflow instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // After setWidget, which turns the content's own background on.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!appBarTitle.isEmpty()) {
        m_appBar = new AppBar(appBarTitle);
        layout->addWidget(m_appBar);
    }
    layout->addWidget(scroll, 1);
}

QString AccessFormPage::heading() const
{
    // Empty until setHeader has created the label; intro below follows the same rule.
    return m_heading ? m_heading->text() : QString();
}

QString AccessFormPage::intro() const
{
    return m_intro ? m_intro->text() : QString();
}

void AccessFormPage::setHeader(const QString &iconName, const QString &heading,
                               const QString &intro)
{
    // m_heading being set means the header was built, and m_intro was created with it, so it is
    // never null here.
    if (m_heading) {
        m_heading->setText(heading);
        m_intro->setText(intro);
        return;
    }
    auto *icon = new QLabel;
    icon->setPixmap(
        MaterialIcon::pixmap(iconName, QColor(AppColors::primary), iconSize, devicePixelRatioF()));
    const LabelFlags centredText = LabelFlag::WordWrap | LabelFlag::Centred;
    m_heading = makeTextLabel(heading, TextStyle::HeadlineSmall, AppColors::onSurface, centredText);
    m_intro = makeTextLabel(intro, TextStyle::BodyLarge, AppColors::onSurfaceVariant, centredText);
    // Rising indexes from 0 put the header above whatever the page already added: the icon, 12 px,
    // the heading, 8 px, the intro and 24 px take indexes 0 to 5.
    int at = 0;
    m_column->insertWidget(at++, icon, 0, Qt::AlignHCenter);
    m_column->insertSpacing(at++, 12);
    m_column->insertWidget(at++, m_heading);
    m_column->insertSpacing(at++, 8);
    m_column->insertWidget(at++, m_intro);
    m_column->insertSpacing(at++, 24);
}
