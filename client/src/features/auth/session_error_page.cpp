/*
 * Builds a centred page shown when the session could not be loaded. It shows an icon and a message
 * taken from the optional failure, followed by a retry button and a button to use another account.
 * Both buttons only call the functions handed in, so the caller decides what each one does. An
 * offline failure swaps the icon and its colour.
 */
#include "features/auth/session_error_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 420;
// Material orange 700: an offline session is a warning, not a fault.
constexpr QRgb offlineColor = 0xfff57c00;

} // namespace

SessionErrorPage::SessionErrorPage(const std::optional<AppFailure> &failure,
                                   std::function<void()> retry, std::function<void()> otherAccount,
                                   QWidget *parent)
    : QWidget(parent)
    , m_onRetry(std::move(retry))
    , m_onOtherAccount(std::move(otherAccount))
{
    // Only a failure whose code is exactly ERR_OFFLINE counts as offline. A missing failure or any
    // other code gets the error icon.
    const bool offline = failure && failure->code() == QStringLiteral("ERR_OFFLINE");
    m_iconName = offline ? QStringLiteral("wifi_off") : QStringLiteral("error");
    auto *column = new QWidget;
    column->setMaximumWidth(columnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(
        m_iconName, QColor(offline ? offlineColor : AppColors::error), 72, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    // The failure's own message is used when present and non-empty. Otherwise the generic text is
    // shown.
    const QString text = failure && !failure->message().isEmpty()
                             ? failure->message()
                             : QStringLiteral("Não foi possível carregar sua sessão.");
    m_message = makeTextLabel(text, TextStyle::BodyLarge, AppColors::error,
                              LabelFlag::WordWrap | LabelFlag::Centred);
    layout->addWidget(m_message);
    layout->addSpacing(24);

    m_retry
        = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Tentar novamente"));
    m_otherAccount = new MaterialButton(MaterialButton::Variant::Outlined,
                                        QStringLiteral("Entrar com outra conta"));
    layout->addWidget(m_retry);
    layout->addSpacing(8);
    layout->addWidget(m_otherAccount);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    // Centred by stretches, not an alignment, so wrapped texts get their height.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Against the side stretches of 1, a factor of 100 gives the column nearly all spare width up
    // to its 420 maximum. Beyond that, the sides split the rest and centre it.
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    // An empty callback leaves its button inert.
    connect(m_retry, &MaterialButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    connect(m_otherAccount, &MaterialButton::clicked, this, [this] {
        if (m_onOtherAccount)
            m_onOtherAccount();
    });
}

QString SessionErrorPage::message() const
{
    return m_message->text();
}
