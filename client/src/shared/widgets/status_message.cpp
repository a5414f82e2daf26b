/*
 * Form status label that stays hidden until it receives non-empty text. showMessage sets the text,
 * the colour (error or the neutral colour) and the visibility in one step, and clearMessage is
 * showMessage with empty text.
 */
#include "shared/widgets/status_message.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/text_label.h"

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
    setTextColor(this, QColor(isError ? AppColors::error : m_neutralColor));
    setVisible(!message.isEmpty());
}

void StatusMessage::clearMessage()
{
    showMessage({}, false);
}

QString StatusMessage::message() const
{
    // While hidden it reports an empty string, matching what the user sees.
    return isHidden() ? QString() : text();
}
