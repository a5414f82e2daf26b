/*
 * Implements a word-wrapped, centred status label. It stays hidden while empty and is coloured
 * with the error colour or the neutral colour given at construction.
 */
#include "features/auth/status_message.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"

StatusMessage::StatusMessage(QRgb neutralColor, QWidget *parent)
    : QLabel(parent)
    , m_neutralColor(neutralColor)
{
    setFont(AppTypography::font(TextStyle::BodyMedium));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    hide();
}

void StatusMessage::showMessage(const QString &message, bool isError)
{
    m_isError = isError;
    setText(message);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, QColor(isError ? AppColors::error : m_neutralColor));
    setPalette(colors);
    // An empty message hides the label, and that is how clearMessage works.
    setVisible(!message.isEmpty());
}

void StatusMessage::clearMessage()
{
    showMessage({}, false);
}

QString StatusMessage::message() const
{
    // Hidden means no message, even if old text remains in the label.
    return isHidden() ? QString() : text();
}
