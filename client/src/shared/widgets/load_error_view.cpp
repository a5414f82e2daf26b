/*
 * Builds the failed-load body as a centred column: an error-coloured cloud icon, the wrapped
 * message and a filled retry button. Equal stretches above and below keep the group in the middle.
 * A click on the button emits retryRequested, then runs the callback given at construction.
 */
#include "shared/widgets/load_error_view.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 48;

} // namespace

LoadErrorView::LoadErrorView(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_message(makeTextLabel(message, TextStyle::BodyLarge, AppColors::error,
                              LabelFlag::WordWrap | LabelFlag::Centred, this))
    , m_retryButton(new MaterialButton(MaterialButton::Variant::Filled,
                                       QStringLiteral("Tentar novamente"), this))
    , m_onRetry(std::move(onRetry))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    // This stretch and the one after the button centre the group vertically at any page height.
    layout->addStretch(1);

    m_icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("cloud_off"), QColor(AppColors::error),
                                           iconSize, devicePixelRatioF()));
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(m_message);
    layout->addSpacing(16);

    m_retryButton->setIconName(QStringLiteral("refresh"));
    layout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_retryButton, &MaterialButton::clicked, this, [this] {
        // The retry usually replaces this view; nothing of it is touched afterwards.
        const std::function<void()> retry = m_onRetry;
        emit retryRequested();
        if (retry)
            retry();
    });
}

void LoadErrorView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString LoadErrorView::message() const
{
    return m_message->text();
}
