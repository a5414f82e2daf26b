#pragma once

#include "shared/utils/money_mask_formatter.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class TextField;

// A money field: the kit's outlined text field with its label, the digit mask (digits enter
// from the right, at most 12) and the supporting line for a hint or the validation message.
class MoneyMaskInput : public QWidget
{
    Q_OBJECT

public:
    // Returns the message to show when the value is not acceptable, else none.
    using Validator = std::function<std::optional<QString>(std::optional<double>)>;
    using ChangeCallback = std::function<void(std::optional<double>)>;

    explicit MoneyMaskInput(QWidget *parent = nullptr);

    void setLabelText(const QString &text);
    QString labelText() const;
    void setHintText(const QString &text);
    void setValidator(Validator validator);
    void setOnChanged(ChangeCallback callback);

    // The value in reais; none when the field is empty.
    std::optional<double> value() const;
    void setValue(std::optional<double> value);

    // Runs the validator and shows its message under the field; true when acceptable.
    bool validate();
    QString errorText() const { return m_errorText; }

    QLineEdit *lineEdit() const;
    TextField *field() const { return m_field; }

signals:
    void valueChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextEdited(const QString &text);

    MoneyMaskFormatter m_formatter{12};
    TextField *m_field;
    QString m_errorText;
    Validator m_validator;
    ChangeCallback m_onChanged;
};
