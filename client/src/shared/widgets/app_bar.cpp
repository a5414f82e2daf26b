#include "shared/widgets/app_bar.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "app/theme/app_typography.h"
#include "shared/navigation/navigator.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_paint.h"

#include <QHBoxLayout>
#include <QPainter>

// A top bar that paints its title itself and lays out a back IconButton at the start and action
// widgets at the end. The back button's visibility follows m_backMode; in Automatic mode it also
// follows the page's position in the enclosing Navigator, recomputed on every show. A back press
// asks the navigator to pop and then emits backClicked.
AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_back(new IconButton(QStringLiteral("arrow_back"), this))
    , m_actions(new QHBoxLayout)
    , m_title(title)
{
    setFont(AppTypography::font(TextStyle::TitleLarge));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(AppShapes::appBarHeight);

    m_back->setToolTip(QStringLiteral("Voltar"));
    m_back->setIconColor(AppColors::onSurface);
    // Hidden until updateBackVisibility runs, which setBackButton and showEvent do.
    m_back->hide();
    connect(m_back, &IconButton::clicked, this, &AppBar::onBackClicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    layout->addWidget(m_back);
    // The stretch holds the title's place, since the title is painted rather than being a child
    // widget.
    layout->addStretch(1);
    m_actions->setSpacing(0);
    layout->addLayout(m_actions);
}

QString AppBar::title() const
{
    return m_title;
}

void AppBar::setTitle(const QString &title)
{
    m_title = title;
    // Only a repaint is needed, because the title is drawn in paintEvent.
    update();
}

void AppBar::setBackButton(BackButton mode)
{
    m_backMode = mode;
    updateBackVisibility();
}

IconButton *AppBar::backButton() const
{
    return m_back;
}

IconButton *AppBar::addAction(const QString &iconName, const QString &toolTip)
{
    auto *button = new IconButton(iconName, this);
    button->setToolTip(toolTip);
    m_actions->addWidget(button);
    return button;
}

void AppBar::addActionWidget(QWidget *widget)
{
    m_actions->addWidget(widget);
}

QSize AppBar::sizeHint() const
{
    return {320, AppShapes::appBarHeight};
}

void AppBar::onBackClicked()
{
    // maybePop lets the page refuse. backClicked is emitted whether or not the page closed, and
    // also when there is no navigator.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
    emit backClicked();
}

void AppBar::updateBackVisibility()
{
    bool visible = m_backMode == BackButton::Always;
    if (m_backMode == BackButton::Automatic) {
        const Navigator *navigator = Navigator::of(this);
        // Index 0 is the bottom page; from index 1 up there is a page to go back to.
        visible = navigator && navigator->indexOfPageContaining(this) > 0;
    }
    m_back->setVisible(visible);
}

void AppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Recomputed on each show so the arrow follows where the page now sits in the navigator.
    updateBackVisibility();
}

void AppBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), QColor(AppColors::surface));

    // The title starts 16 px in, or after the back arrow, and stops before the actions.
    const int left = m_back->isVisible() ? m_back->geometry().right() + 1 + 8 : 16;
    int right = width() - 16;
    // The title stops 8 px before the leftmost visible action. With a back arrow ending at x 47,
    // the title starts at 56.
    for (int i = 0; i < m_actions->count(); ++i) {
        if (QWidget *action = m_actions->itemAt(i)->widget(); action && action->isVisible()) {
            right = qMin(right, action->geometry().left() - 8);
        }
    }
    painter.setFont(font());
    painter.setPen(QColor(AppColors::onSurface));
    painter.drawText(QRect(left, 0, qMax(0, right - left), height()),
                     Qt::AlignVCenter | Qt::AlignLeft,
                     MaterialPaint::elided(painter, m_title, right - left));
}
