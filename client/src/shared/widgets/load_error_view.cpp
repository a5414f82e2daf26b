#include "shared/widgets/load_error_view.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QColor kErrorColor(0xB3, 0x26, 0x1E);

} // namespace

LoadErrorView::LoadErrorView(const QString &message, std::function<void()> onRetry,
                             QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_message(new QLabel(message, this))
    , m_retryButton(new QPushButton(QStringLiteral("Tentar novamente"), this))
    , m_onRetry(std::move(onRetry))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);

    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, kErrorColor);
    m_message->setPalette(palette);
    layout->addWidget(m_message);
    layout->addSpacing(16);

    m_retryButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    layout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_retryButton, &QPushButton::clicked, this, [this] {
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
