#include "shared/widgets/money_mask_input.h"

#include "shared/utils/formats.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

MoneyMaskInput::MoneyMaskInput(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_helper(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_helper);
    m_label->setBuddy(m_edit);
    m_label->hide();
    m_helper->hide();
    m_helper->setWordWrap(true);

    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setPlaceholderText(QStringLiteral("0,00"));
    // textEdited fires for typing, pasting, cutting and undo, never for setText: the mask
    // rewrites the text here without recursing.
    connect(m_edit, &QLineEdit::textEdited, this, &MoneyMaskInput::onTextEdited);
}

void MoneyMaskInput::setLabelText(const QString &text)
{
    m_label->setText(text);
    m_label->setVisible(!text.isEmpty());
}

QString MoneyMaskInput::labelText() const
{
    return m_label->text();
}

void MoneyMaskInput::setHintText(const QString &text)
{
    m_hintText = text;
    showHelperLine();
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
    return parseMaskedMoney(m_edit->text());
}

void MoneyMaskInput::setValue(std::optional<double> value)
{
    m_edit->setText(value ? moneyMaskFromValue(*value) : QString());
}

bool MoneyMaskInput::validate()
{
    m_errorText = m_validator ? m_validator(value()).value_or(QString()) : QString();
    showHelperLine();
    return m_errorText.isEmpty();
}

void MoneyMaskInput::onTextEdited(const QString &text)
{
    const int caret = m_edit->hasSelectedText() ? -1 : m_edit->cursorPosition();
    const MoneyMaskFormatter::Result result = m_formatter.formatEditUpdate(text, caret);
    if (result.text != text)
        m_edit->setText(result.text);
    m_edit->setCursorPosition(result.caret);
    const std::optional<double> current = value();
    if (m_onChanged)
        m_onChanged(current);
    emit valueChanged();
}

void MoneyMaskInput::showHelperLine()
{
    const bool error = !m_errorText.isEmpty();
    m_helper->setText(error ? m_errorText : m_hintText);
    QPalette palette = this->palette();
    if (error)
        palette.setColor(QPalette::WindowText, QColor(0xB3, 0x26, 0x1E));
    m_helper->setPalette(palette);
    m_helper->setVisible(!m_helper->text().isEmpty());
}
