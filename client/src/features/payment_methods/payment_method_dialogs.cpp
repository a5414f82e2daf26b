/*
 * Builds the payment-method dialogs on MaterialDialog. Each constructor builds a content widget,
 * sets the panel width and adds a "Cancelar" or "Fechar" action carrying an empty QVariant. A
 * confirm button, where there is one, passes its result to done(). MethodNameDialog returns a
 * QStringList of code and name, and PixKeyDialog returns a PixKeyChoice. CreditConfigDialog
 * collects its fields into a CreditDraft and returns readCreditDraft's CreditConfig, or keeps the
 * dialog open with the message. PixQrDialog only displays a code it rebuilds as its fields change.
 */
#include "features/payment_methods/payment_method_dialogs.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/sales/pix_payload.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/pix_qr_view.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The 240 px code leaves 80 px of the 320 px panel for margins.
constexpr int qrDialogWidth = 320;
constexpr int qrSide = 240;
// Room for a band's three fields and its delete button beside the scroll bar.
constexpr int creditDialogWidth = 480;

// A switch with its explaining line under it.
QWidget *switchWithSubtitle(MaterialSwitch *toggle, const QString &subtitle)
{
    // Zero spacing keeps the subtitle directly under its switch.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toggle);
    layout->addWidget(makeTextLabel(subtitle, TextStyle::BodySmall, AppColors::onSurfaceVariant,
                                    LabelFlag::WordWrap));
    return box;
}

// The fields in a scroll area on the dialog's own surface, so a short window scrolls them.
QWidget *scrolled(QWidget *content, int minimumHeight)
{
    // Resizable content with no horizontal bar makes the fields follow the panel width and scroll
    // only vertically.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The minimum height keeps the scroll area from collapsing when the dialog is squeezed.
    scroll->setMinimumHeight(minimumHeight);
    return scroll;
}

} // namespace

// The code field exists only when creating. When renaming, m_code is never set here, and the
// confirm lambda tests it before use.
MethodNameDialog::MethodNameDialog(QWidget *context, const std::optional<PaymentMethod> &method)
    : MaterialDialog(context, method ? QStringLiteral("Renomear meio de pagamento")
                                     : QStringLiteral("Novo meio de pagamento"))
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!method) {
        m_code = new TextField(QStringLiteral("Código *"));
        m_code->setHelperText(QStringLiteral("Minúsculo, sem espaços (ex.: credito)"));
        // These hints ask on-screen keyboards not to capitalise or predict words in the code.
        m_code->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
        layout->addWidget(m_code);
    }
    m_name = new TextField(QStringLiteral("Nome exibido *"));
    if (method)
        m_name->setText(method->label);
    layout->addWidget(m_name);
    setContent(content);
    setPanelWidth(360);

    addAction(QStringLiteral("Cancelar"), QVariant());
    m_confirm = addButton(method ? QStringLiteral("Salvar") : QStringLiteral("Criar"));
    connect(m_confirm, &MaterialButton::clicked, this, [this] {
        // Both texts are only trimmed. " Credito " and "Crédito" give {"Credito", "Crédito"}, and
        // a rename gives an empty code.
        done(QStringList{m_code ? m_code->text().trimmed() : QString(), m_name->text().trimmed()});
    });
    QWidget *first = m_code ? m_code->lineEdit() : m_name->lineEdit();
    // Focus is set on the next event-loop pass, after the dialog is shown. The field is the
    // timer's context, so the call is dropped if the field is gone.
    QTimer::singleShot(0, first, qOverload<>(&QWidget::setFocus));
}

CreditConfigDialog::CreditConfigDialog(QWidget *context, const PaymentMethod &method)
    : MaterialDialog(context, QStringLiteral("Crédito — %1").arg(method.label))
{
    // The initial texts come from the method, so an existing rate 2.5 appears as "2,5".
    const CreditDraft initial = creditDraftOf(method);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    // The right margin of 8 keeps the fields clear of the vertical scroll bar.
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(8);

    m_credit = new MaterialSwitch(QStringLiteral("Meio de crédito"));
    m_credit->setChecked(initial.isCredit);
    layout->addWidget(switchWithSubtitle(m_credit, QStringLiteral("Permite parcelar a venda")));
    m_max = new TextField(QStringLiteral("Máximo de parcelas *"));
    m_max->setHelperText(QStringLiteral("De 1 a 12"));
    m_max->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_max->setText(initial.maxInstallments);
    layout->addWidget(m_max);
    m_absorbed = new MaterialSwitch(QStringLiteral("Juros absorvidos pela loja"));
    m_absorbed->setChecked(initial.interestAbsorbedByStore);
    layout->addWidget(
        switchWithSubtitle(m_absorbed, QStringLiteral("Se ligado, o total da venda não muda")));
    layout->addWidget(makeTextLabel(QStringLiteral("Faixas de juros (% sobre o total)"),
                                    TextStyle::TitleSmall, AppColors::onSurface));

    // The band rows and the add button share one container, so updateEnabled can hide them
    // together.
    m_bandsArea = new QWidget;
    auto *bandsColumn = new QVBoxLayout(m_bandsArea);
    bandsColumn->setContentsMargins(0, 0, 0, 0);
    bandsColumn->setSpacing(8);
    auto *rows = new QWidget;
    m_bandsLayout = new QVBoxLayout(rows);
    m_bandsLayout->setContentsMargins(0, 0, 0, 0);
    m_bandsLayout->setSpacing(8);
    bandsColumn->addWidget(rows);
    m_addBand
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Adicionar faixa"));
    m_addBand->setIconName(QStringLiteral("add"));
    bandsColumn->addWidget(m_addBand, 0, Qt::AlignLeft);
    layout->addWidget(m_bandsArea);

    // The error line stays hidden until onSave finds a problem. Nothing here hides it again after
    // later edits.
    m_error
        = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::error, LabelFlag::WordWrap);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch(1);

    // The rows are built before the content is wrapped in the 360 px scroll area.
    rebuildBands(initial.bands);
    setContent(scrolled(content, 360));
    setPanelWidth(creditDialogWidth);

    addAction(QStringLiteral("Cancelar"), QVariant());
    m_save = addButton(QStringLiteral("Salvar"));
    connect(m_save, &MaterialButton::clicked, this, &CreditConfigDialog::onSave);
    connect(m_credit, &MaterialSwitch::toggled, this, &CreditConfigDialog::updateEnabled);
    // The current texts are read through draft() before appending, so edits in the existing rows
    // survive the rebuild. The new row starts as "1", "1", "0".
    connect(m_addBand, &MaterialButton::clicked, this, [this] {
        QList<BandTexts> bands = draft().bands;
        bands.append(newBand());
        rebuildBands(bands);
    });
    // This sets the initial enabled and visible state from the method's credit flag.
    updateEnabled();
}

// The fields of each row, in display order, each as min, max, rate.
QList<QList<TextField *>> CreditConfigDialog::bandFields() const
{
    QList<QList<TextField *>> fields;
    for (const BandRow &band : m_bands)
        fields.append({band.min, band.max, band.rate});
    return fields;
}

QList<IconButton *> CreditConfigDialog::removeButtons() const
{
    QList<IconButton *> buttons;
    for (const BandRow &band : m_bands)
        buttons.append(band.remove);
    return buttons;
}

// Texts are taken raw. wholeNumber in readCreditDraft does the trimming.
CreditDraft CreditConfigDialog::draft() const
{
    CreditDraft draft;
    draft.isCredit = m_credit->isChecked();
    draft.maxInstallments = m_max->text();
    draft.interestAbsorbedByStore = m_absorbed->isChecked();
    for (const BandRow &band : m_bands)
        draft.bands.append({band.min->text(), band.max->text(), band.rate->text()});
    return draft;
}

// Every row is discarded and rebuilt from the given texts. Old rows go through deleteLater because
// the remove button being clicked lives in one of them.
void CreditConfigDialog::rebuildBands(const QList<BandTexts> &bands)
{
    for (const BandRow &band : std::as_const(m_bands))
        band.row->deleteLater();
    m_bands.clear();
    for (int i = 0; i < bands.size(); ++i) {
        BandRow band{};
        band.row = new QWidget;
        auto *row = new QHBoxLayout(band.row);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        band.min = new TextField(QStringLiteral("De"));
        band.min->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
        band.min->setText(bands.at(i).min);
        band.max = new TextField(QStringLiteral("Até"));
        band.max->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
        band.max->setText(bands.at(i).max);
        band.rate = new TextField(QStringLiteral("%"));
        // The rate accepts formatted numbers, so a decimal comma such as "2,49" can be typed.
        band.rate->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        band.rate->setSuffixText(QStringLiteral("%"));
        band.rate->setText(bands.at(i).rate);
        band.remove = new IconButton(QStringLiteral("delete"));
        band.remove->setToolTip(QStringLiteral("Remover faixa"));
        band.remove->setAccessibleName(QStringLiteral("Remover faixa"));
        row->addWidget(band.min, 1);
        row->addWidget(
            makeTextLabel(QStringLiteral("–"), TextStyle::BodyLarge, AppColors::onSurfaceVariant));
        row->addWidget(band.max, 1);
        row->addWidget(band.rate, 1);
        row->addWidget(band.remove, 0, Qt::AlignVCenter);
        m_bandsLayout->addWidget(band.row);
        QWidget *rowWidget = band.row;
        // The row is found by its widget pointer at click time, not by an index. Rows removed or
        // added earlier therefore do not shift which one goes, and the other rows keep their typed
        // text.
        connect(band.remove, &IconButton::clicked, this, [this, rowWidget] {
            QList<BandTexts> kept;
            for (const BandRow &other : std::as_const(m_bands)) {
                if (other.row != rowWidget)
                    kept.append({other.min->text(), other.max->text(), other.rate->text()});
            }
            rebuildBands(kept);
        });
        m_bands.append(band);
    }
}

// Turning credit off disables the maximum and the absorbed switch and hides the bands. Their texts
// are kept, and readCreditDraft ignores them.
void CreditConfigDialog::updateEnabled()
{
    const bool credit = m_credit->isChecked();
    m_max->setEnabled(credit);
    m_absorbed->setEnabled(credit);
    m_bandsArea->setVisible(credit);
}

void CreditConfigDialog::onSave()
{
    // For example, credit on with maximum "13" shows "Máximo de parcelas deve ser 1 a 12." and
    // keeps the dialog open.
    const std::variant<CreditConfig, QString> read = readCreditDraft(draft());
    if (const QString *message = std::get_if<QString>(&read)) {
        m_error->setText(*message);
        m_error->show();
        return;
    }
    // The config travels in a QVariant, using the metatype declared in credit_rules.h.
    done(QVariant::fromValue(std::get<CreditConfig>(read)));
}

PixKeyDialog::PixKeyDialog(QWidget *context, const PaymentMethod &method)
    : MaterialDialog(context, QStringLiteral("Chave PIX"))
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_type = new DropdownField(QStringLiteral("Tipo da chave"));
    m_type->addItem(QStringLiteral("CPF"), QStringLiteral("cpf"));
    m_type->addItem(QStringLiteral("CNPJ"), QStringLiteral("cnpj"));
    m_type->addItem(QStringLiteral("E-mail"), QStringLiteral("email"));
    m_type->addItem(QStringLiteral("Telefone"), QStringLiteral("phone"));
    m_type->addItem(QStringLiteral("Aleatória (EVP)"), QStringLiteral("random"));
    // A stored type that matches no item, or no stored type, selects "Aleatória (EVP)". For
    // example, "cpf" selects CPF, while an unknown value yields -1 and falls back.
    const int current = m_type->findData(method.pixKeyType.value_or(QStringLiteral("random")));
    m_type->setCurrentIndex(current >= 0 ? current : m_type->findData(QStringLiteral("random")));
    layout->addWidget(m_type);
    m_key = new TextField(QStringLiteral("Chave *"));
    m_key->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_key->setText(method.pixKey.value_or(QString()));
    layout->addWidget(m_key);
    setContent(content);
    setPanelWidth(360);

    addAction(QStringLiteral("Cancelar"), QVariant());
    m_save = addButton(QStringLiteral("Salvar"));
    // A key that is empty after trimming shows a snack bar message if a SnackBarHost is found and
    // leaves the dialog open.
    connect(m_save, &MaterialButton::clicked, this, [this] {
        const QString key = m_key->text().trimmed();
        if (key.isEmpty()) {
            if (SnackBarHost *host = SnackBarHost::of(this))
                host->showMessage(QStringLiteral("Informe a chave PIX."));
            return;
        }
        // The type sent is the item's data ("cpf", "random", …), not its label.
        done(QVariant::fromValue(PixKeyChoice{key, m_type->currentData().toString()}));
    });
}

// The key is trimmed once here. If it is empty, no fields are built and refresh is never connected
// or called.
PixQrDialog::PixQrDialog(QWidget *context, const PaymentMethod &method, const QString &receiverName)
    : MaterialDialog(context, QStringLiteral("QR Code PIX"))
    , m_key(method.pixKey.value_or(QString()).trimmed())
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (m_key.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *icon = new IconButton(QStringLiteral("info"));
        // The disabled button only serves as an info icon beside the hint.
        icon->setEnabled(false);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(
            makeTextLabel(QStringLiteral("Cadastre a chave PIX deste meio de pagamento para gerar "
                                         "o QR Code."),
                          TextStyle::BodyMedium, AppColors::onSurfaceVariant, LabelFlag::WordWrap),
            1);
        layout->addLayout(row);
    } else {
        m_name = new TextField(QStringLiteral("Nome do recebedor"));
        m_name->setText(receiverName);
        m_city = new TextField(QStringLiteral("Cidade"));
        m_city->setPlaceholderText(QStringLiteral("Ex.: SAO PAULO"));
        m_city->lineEdit()->setInputMethodHints(Qt::ImhUppercaseOnly);
        m_amount = new MoneyMaskInput;
        m_amount->setLabelText(QStringLiteral("Valor (opcional)"));
        m_amount->setValue(0.0);
        // The code starts empty and is filled by the refresh() call below.
        m_qr = new PixQrView(QString(), qrSide);
        layout->addWidget(m_name);
        layout->addWidget(m_city);
        layout->addWidget(m_amount);
        layout->addWidget(m_qr, 0, Qt::AlignHCenter);
        layout->addWidget(makeTextLabel(QStringLiteral("Aponte a câmera do banco para pagar."),
                                        TextStyle::BodySmall, AppColors::onSurfaceVariant,
                                        LabelFlag::Centred));
        // Any change to the name, city or amount rebuilds the payload.
        connect(m_name, &TextField::textChanged, this, &PixQrDialog::refresh);
        connect(m_city, &TextField::textChanged, this, &PixQrDialog::refresh);
        connect(m_amount, &MoneyMaskInput::valueChanged, this, &PixQrDialog::refresh);
        refresh();
    }
    // The code must show whole to be read: the dialog takes its full height.
    setContent(content);
    setPanelWidth(qrDialogWidth);
    addAction(QStringLiteral("Fechar"), QVariant());
}

void PixQrDialog::refresh()
{
    // A zero or unreadable amount sends no amount, so a payer types it. A blank city becomes "SAO
    // PAULO". The name is passed untrimmed.
    const double amount = m_amount->value().value_or(0);
    const QString city = m_city->text().trimmed();
    m_qr->setPayload(buildPixPayload(amount > 0 ? std::optional<double>(amount) : std::nullopt,
                                     m_key, city.isEmpty() ? QStringLiteral("SAO PAULO") : city,
                                     m_name->text()));
}
