/*
 * Dialog that creates or edits a supplier. The constructor builds the photo field and seven text
 * fields inside a scroll area, fills them from the supplier when one is given, and adds "Cancelar"
 * and "Salvar". ask creates the dialog, awaits open and turns the QVariant result into
 * SupplierFormData, or none. "Salvar" goes through onSaveClicked, which refuses while the photo is
 * busy or validate fails, and otherwise closes with formData. m_photoPath tracks the photo for the
 * dialog's whole life, starting from the supplier's path.
 */
#include "features/suppliers/supplier_dialog.h"

#include "shared/utils/asset_names.h"
#include "shared/utils/documents.h"
#include "shared/utils/formats.h"
#include "shared/widgets/photo_field.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Panel width in pixels handed to setPanelWidth.
constexpr int dialogWidth = 360;

// Fields are created without a parent; adding them to the layout places them in the content
// widget. maxLength caps the typed characters, and the hints guide the platform's input method.
TextField *makeField(const QString &label, int maxLength, Qt::InputMethodHints hints = {})
{
    auto *field = new TextField(label);
    field->lineEdit()->setMaxLength(maxLength);
    field->lineEdit()->setInputMethodHints(hints);
    return field;
}

} // namespace

SupplierDialog::SupplierDialog(QWidget *context, const QString &organizationId, PhotoPicker &picker,
                               const std::optional<Supplier> &supplier)
    : MaterialDialog(context, supplier ? QStringLiteral("Editar fornecedor")
                                       : QStringLiteral("Novo fornecedor"))
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(8);
    m_photo = new PhotoField(organizationId, QStringLiteral("suppliers"), QStringLiteral("Foto"),
                             AssetNames::supplierPlaceholder, 96, picker);
    m_name = makeField(QStringLiteral("Nome *"), 120);
    m_tradeName = makeField(QStringLiteral("Razão social / nome fantasia"), 120);
    // Fourteen characters at most; validate checks the text with validateSupplierDocument, and
    // formData reduces it with sanitizeDocument.
    m_document = makeField(QStringLiteral("CPF/CNPJ"), 14, Qt::ImhDigitsOnly);
    m_document->setHelperText(QStringLiteral("Opcional — precisa ser válido quando preenchido"));
    m_phone = makeField(QStringLiteral("Telefone"), 20, Qt::ImhDialableCharactersOnly);
    m_email = makeField(QStringLiteral("E-mail"), 120, Qt::ImhEmailCharactersOnly);
    m_address = makeField(QStringLiteral("Endereço"), 200);
    m_notes = makeField(QStringLiteral("Observações"), 500);
    layout->addWidget(m_photo, 0, Qt::AlignHCenter);
    for (TextField *field : {m_name, m_tradeName, m_document, m_phone, m_email, m_address, m_notes})
        layout->addWidget(field);

    if (supplier) {
        m_name->setText(supplier->name);
        m_tradeName->setText(supplier->tradeName.value_or(QString()));
        m_document->setText(supplier->document.value_or(QString()));
        m_phone->setText(supplier->phone.value_or(QString()));
        m_email->setText(supplier->email.value_or(QString()));
        m_address->setText(supplier->address.value_or(QString()));
        m_notes->setText(supplier->notes.value_or(QString()));
        // The existing path is both stored and shown, so saving without touching the photo returns
        // the same path.
        m_photoPath = supplier->photoPath;
        m_photo->setPhotoPath(m_photoPath);
    }
    // A new or removed photo only changes what the dialog returns; the page saves it.
    connect(m_photo, &PhotoField::photoPathChanged, this,
            [this](const std::optional<QString> &path) {
                m_photoPath = path;
                m_photo->setPhotoPath(path);
            });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // After setWidget, which turns the content's background on: the fields sit on the
    // dialog's own surface.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The panel takes the fields' height when the window has room and scrolls them otherwise;
    // a larger minimum would push the buttons over the fields in a short window.
    scroll->setMinimumHeight(160);
    setContent(scroll);
    setPanelWidth(dialogWidth);

    // "Cancelar" carries an empty QVariant, which fails ask's canConvert check and so becomes
    // none.
    addAction(QStringLiteral("Cancelar"), QVariant());
    m_save = addButton(QStringLiteral("Salvar"));
    // "Salvar" is wired to onSaveClicked, which closes the dialog only through done after its
    // checks.
    connect(m_save, &MaterialButton::clicked, this, &SupplierDialog::onSaveClicked);
    // A zero-delay single shot runs once control is back in the event loop, after construction,
    // and then focuses the name.
    QTimer::singleShot(0, m_name->lineEdit(), qOverload<>(&QWidget::setFocus));
}

QCoro::Task<std::optional<SupplierFormData>> SupplierDialog::ask(QWidget *context,
                                                                 QString organizationId,
                                                                 PhotoPicker &picker,
                                                                 std::optional<Supplier> supplier)
{
    auto *dialog = new SupplierDialog(context, organizationId, picker, supplier);
    const QVariant result = co_await dialog->open();
    // Any result that is not SupplierFormData, such as the empty value from "Cancelar", yields
    // none.
    if (!result.canConvert<SupplierFormData>())
        co_return std::nullopt;
    co_return result.value<SupplierFormData>();
}

bool SupplierDialog::validate()
{
    // The name needs two characters after trimming: " A " fails and "Al" passes.
    const bool nameValid = m_name->text().trimmed().size() >= 2;
    m_name->setErrorText(nameValid ? QString() : QStringLiteral("Nome muito curto"));
    const std::optional<QString> documentError = validateSupplierDocument(m_document->text());
    const bool documentValid = !documentError;
    m_document->setErrorText(documentError.value_or(QString()));
    const QString email = m_email->text().trimmed();
    // The e-mail check only asks for an '@' when something is typed: "a@" passes, "ana" fails and
    // an empty field passes.
    const bool emailValid = email.isEmpty() || email.contains(QLatin1Char('@'));
    m_email->setErrorText(emailValid ? QString() : QStringLiteral("E-mail inválido"));
    // All three checks run before being combined, so every refused field shows its error at once,
    // not just the first.
    return nameValid && documentValid && emailValid;
}

SupplierFormData SupplierDialog::formData() const
{
    SupplierFormData result;
    result.fields.name = m_name->text().trimmed();
    result.fields.tradeName = trimmedOrNone(m_tradeName->text());
    result.fields.document = sanitizeDocument(m_document->text());
    result.fields.phone = trimmedOrNone(m_phone->text());
    result.fields.email = trimmedOrNone(m_email->text());
    result.fields.address = trimmedOrNone(m_address->text());
    result.fields.notes = trimmedOrNone(m_notes->text());
    // The photo path as last set by the field, or none if the photo was removed.
    result.photoPath = m_photoPath;
    return result;
}

void SupplierDialog::onSaveClicked()
{
    // An upload still running would be lost with the dialog.
    if (m_photo->isBusy() || !validate())
        return;
    // Only here does the dialog close with data; a refusal above leaves it open with the errors
    // shown.
    done(QVariant::fromValue(formData()));
}
