/*
 * Builds a full-window page that blocks use of the app during maintenance. It shows an icon, a
 * fixed title, the given message and a reload button. The content sits in a column of limited
 * width, centred by stretches inside a transparent scroll area. The reload button only calls the
 * function handed in, so whoever creates the page decides what a reload repeats.
 */
#include "features/auth/maintenance_blocked_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Only an upper bound: in a narrower window the column shrinks with the window.
constexpr int columnWidth = 460;
constexpr LabelFlags centredText = LabelFlag::WordWrap | LabelFlag::Centred;

} // namespace

MaintenanceBlockedPage::MaintenanceBlockedPage(const QString &message, std::function<void()> reload,
                                               QWidget *parent)
    : QWidget(parent)
    , m_onReload(std::move(reload))
{
    auto *column = new QWidget;
    column->setMaximumWidth(columnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("build"), QColor(AppColors::primary), 64,
                                         devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(makeTextLabel(QStringLiteral("Sistema em manutenção"),
                                    TextStyle::HeadlineSmall, AppColors::onSurface, centredText));
    layout->addSpacing(12);
    // A message that is empty or only whitespace falls back to the default text. A non-blank
    // message is shown as given, without trimming.
    const QString text = message.trimmed().isEmpty()
                             ? QStringLiteral("Estamos em manutenção. Tente novamente em breve.")
                             : message;
    m_message = makeTextLabel(text, TextStyle::BodyLarge, AppColors::onSurfaceVariant, centredText);
    layout->addWidget(m_message);
    layout->addSpacing(24);
    m_reload = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Recarregar"));
    m_reload->setIconName(QStringLiteral("refresh"));
    layout->addWidget(m_reload, 0, Qt::AlignHCenter);

    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    // Centred by stretches, not an alignment, so wrapped texts get their height.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // A stretch of 100 against 1 on each side gives the column nearly all spare width until it
    // reaches its maximum. After that the two side stretches split the rest equally, which centres
    // it.
    row->addWidget(column, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the content fill the viewport, so the vertical stretches can centre
    // the column. The scroll bar appears only when the window is shorter than the column.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // After setWidget, which turns the content's own background on.
    content->setAutoFillBackground(false);
    // With both fills off, the page's own background shows through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // An empty reload function makes the button do nothing.
    connect(m_reload, &MaterialButton::clicked, this, [this] {
        if (m_onReload)
            m_onReload();
    });
}

QString MaintenanceBlockedPage::message() const
{
    return m_message->text();
}
