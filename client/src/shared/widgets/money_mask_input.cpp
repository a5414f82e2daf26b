#include "shared/widgets/money_mask_input.h"

#include "shared/utils/formats.h"
#include "shared/widgets/text_field.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

MoneyMaskInput::MoneyMaskInput(QWidget *parent)
    : QWidget(parent)
    , m_field(new TextField(QString(), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_field);
    setFocusProxy(m_field->lineEdit());

    QLineEdit *edit = m_field->lineEdit();
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setPlaceholderText(QStringLiteral("0,00"));
    // textEdited fires for typing, pasting, cutting and undo, never for setText: the mask
    // rewrites the text here without recursing.
    connect(m_field, &TextField::textEdited, this, &MoneyMaskInput::onTextEdited);
    edit->installEventFilter(this);
}

// The amount is right-aligned, so a click on an empty or zero field usually lands before
// "0,00"; digits typed there would enter as thousands (1990 becoming 19.900,00). Such a click
// puts the caret at the end, where digits enter as cents. A click on a real amount still
// places the caret, to correct one digit.
bool MoneyMaskInput::eventFilter(QObject *watched, QEvent *event)
{
    QLineEdit *edit = m_field->lineEdit();
    if (watched == edit && event->type() == QEvent::MouseButtonRelease
        && !edit->hasSelectedText() && value().value_or(0.0) == 0.0) {
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit *MoneyMaskInput::lineEdit() const
{
    return m_field->lineEdit();
}

void MoneyMaskInput::setLabelText(const QString &text)
{
    m_field->setLabel(text);
}

QString MoneyMaskInput::labelText() const
{
    return m_field->label();
}

void MoneyMaskInput::setHintText(const QString &text)
{
    m_field->setHelperText(text);
}

void MoneyMaskInput::setValidator(Validator validator)
{
    m_validator = std::move(validator);
}

void MoneyMaskInput::setOnChanged(ChangeCallback callback)
{
    m_onChanged = std::move(callback);
}

std::optional<double> MoneyMaskInput::value() const
{
    return parseMaskedMoney(m_field->text());
}

void MoneyMaskInput::setValue(std::optional<double> value)
{
    m_field->setText(value ? moneyMaskFromValue(*value) : QString());
}

bool MoneyMaskInput::validate()
{
    m_errorText = m_validator ? m_validator(value()).value_or(QString()) : QString();
    m_field->setErrorText(m_errorText);
    return m_errorText.isEmpty();
}

void MoneyMaskInput::onTextEdited(const QString &text)
{
    QLineEdit *edit = m_field->lineEdit();
    const int caret = edit->hasSelectedText() ? -1 : edit->cursorPosition();
    const MoneyMaskFormatter::Result result = m_formatter.formatEditUpdate(text, caret);
    if (result.text != text)
        edit->setText(result.text);
    edit->setCursorPosition(result.caret);
    const std::optional<double> current = value();
    if (m_onChanged)
        m_onChanged(current);
    emit valueChanged();
}
