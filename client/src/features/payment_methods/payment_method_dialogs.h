#pragma once

#include "features/payment_methods/credit_rules.h"
#include "shared/models/payment_method.h"
#include "shared/widgets/material_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class DropdownField;
class IconButton;
class MaterialSwitch;
class MoneyMaskInput;
class PixQrView;
class QLabel;
class QVBoxLayout;
class TextField;

// "Novo meio de pagamento" (code and name) or "Renomear meio de pagamento" (name only). The
// texts come back trimmed; the backend judges them.
class MethodNameDialog : public MaterialDialog
{
    Q_OBJECT

public:
    // Without a method, the dialog that creates one.
    MethodNameDialog(QWidget *context, const std::optional<PaymentMethod> &method);

    TextField *codeField() const { return m_code; }
    TextField *nameField() const { return m_name; }
    MaterialButton *confirmButton() const { return m_confirm; }

private:
    TextField *m_code = nullptr;
    TextField *m_name = nullptr;
    MaterialButton *m_confirm = nullptr;
};

// "Crédito — {nome}": the credit switch, the maximum of installments, who bears the interest
// and the interest bands, on a working copy that only "Salvar" reads. It closes with the
// CreditConfig to save, or stays open with the reason it cannot.
class CreditConfigDialog : public MaterialDialog
{
    Q_OBJECT

public:
    CreditConfigDialog(QWidget *context, const PaymentMethod &method);

    MaterialSwitch *creditSwitch() const { return m_credit; }
    TextField *maxField() const { return m_max; }
    MaterialSwitch *absorbedSwitch() const { return m_absorbed; }
    MaterialButton *addBandButton() const { return m_addBand; }
    MaterialButton *saveButton() const { return m_save; }
    QLabel *errorLine() const { return m_error; }
    // The band rows' fields, in order: "De", "Até", "%".
    QList<QList<TextField *>> bandFields() const;
    QList<IconButton *> removeButtons() const;

    // The texts as shown.
    CreditDraft draft() const;

private:
    void rebuildBands(const QList<BandTexts> &bands);
    void updateEnabled();
    void onSave();

    MaterialSwitch *m_credit = nullptr;
    TextField *m_max = nullptr;
    MaterialSwitch *m_absorbed = nullptr;
    QWidget *m_bandsArea = nullptr;
    QVBoxLayout *m_bandsLayout = nullptr;
    MaterialButton *m_addBand = nullptr;
    QLabel *m_error = nullptr;
    MaterialButton *m_save = nullptr;
    struct BandRow
    {
        QWidget *row;
        TextField *min;
        TextField *max;
        TextField *rate;
        IconButton *remove;
    };
    QList<BandRow> m_bands;
};

// What the PIX key dialog saves.
struct PixKeyChoice
{
    QString key;
    QString type;
};

Q_DECLARE_METATYPE(PixKeyChoice)

// "Chave PIX": the key's type and the key. A key of blanks only keeps the dialog open and says
// so in a snack bar; the key's form is not checked against its type.
class PixKeyDialog : public MaterialDialog
{
    Q_OBJECT

public:
    PixKeyDialog(QWidget *context, const PaymentMethod &method);

    DropdownField *typeField() const { return m_type; }
    TextField *keyField() const { return m_key; }
    MaterialButton *saveButton() const { return m_save; }

private:
    DropdownField *m_type = nullptr;
    TextField *m_key = nullptr;
    MaterialButton *m_save = nullptr;
};

// "QR Code PIX": a charge of any amount to the method's key, rebuilt as the receiver's name,
// the city and the amount change.
class PixQrDialog : public MaterialDialog
{
    Q_OBJECT

public:
    PixQrDialog(QWidget *context, const PaymentMethod &method, const QString &receiverName);

    // Null when the method has no key.
    TextField *nameField() const { return m_name; }
    TextField *cityField() const { return m_city; }
    MoneyMaskInput *amountInput() const { return m_amount; }
    PixQrView *qrView() const { return m_qr; }

private:
    void refresh();

    QString m_key;
    TextField *m_name = nullptr;
    TextField *m_city = nullptr;
    MoneyMaskInput *m_amount = nullptr;
    PixQrView *m_qr = nullptr;
};
