/*
 * Builds the page that creates or edits a customer; an existing customer means edit mode. The
 * fields sit in a scroll area under an app bar, along with a photo field and a save button. A
 * FormAction runs the name check and the asynchronous save, and manages the status line and the
 * listed controls. saveWork creates or updates the customer, then stores the photo only when it
 * changed. Because it keeps the saved customer in m_customer, a retry updates that customer rather
 * than creating a new one. The page closes with finish(true) only after a successful save.
 */
#include "features/customers/customer_form_page.h"

#include "app/theme/app_colors.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/utils/asset_names.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/photo_field.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int photoSize = 128;

} // namespace

CustomerFormPage::CustomerFormPage(SessionProvider &session, std::optional<Customer> customer,
                                   std::shared_ptr<CustomersRepository> repository,
                                   PhotoPicker *picker, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_customer(std::move(customer))
    , m_repository(repository ? std::move(repository) : std::make_shared<CustomersRepository>())
{
    const bool editing = m_customer.has_value();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(
        editing ? QStringLiteral("Editar cliente") : QStringLiteral("Novo cliente"), this));

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(16, 16, 16, 24);
    form->setSpacing(12);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    m_status = new StatusMessage(AppColors::onSurfaceVariant);
    form->addWidget(m_status);
    // Without a session context the organization id is empty and is still passed to the photo
    // field.
    const QString organizationId
        = m_session.context() ? m_session.context()->organizationId() : QString();
    // The shared default picker is used unless the caller supplies one.
    m_photo = new PhotoField(organizationId, QStringLiteral("customers"), QStringLiteral("Foto"),
                             AssetNames::customerPlaceholder, photoSize,
                             picker ? *picker : DefaultPhotoPicker::shared());
    form->addWidget(m_photo, 0, Qt::AlignHCenter);
    m_name = new TextField(QStringLiteral("Nome *"));
    m_document = new TextField(QStringLiteral("CPF/CNPJ"));
    m_phone = new TextField(QStringLiteral("Telefone"));
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = new TextField(QStringLiteral("E-mail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_address = new TextField(QStringLiteral("Endereço"));
    m_notes = new TextField(QStringLiteral("Observações"));
    m_notes->setLineCount(2);
    for (TextField *field : {m_name, m_document, m_phone, m_email, m_address, m_notes})
        form->addWidget(field);
    m_save
        = new MaterialButton(MaterialButton::Variant::Filled,
                             editing ? QStringLiteral("Salvar") : QStringLiteral("Criar cliente"));
    form->addWidget(m_save);
    form->addStretch(1);

    // In edit mode every field starts from the customer, with absent optional values shown as
    // empty text. The photo path is also kept, as the baseline saveWork compares against.
    if (editing) {
        m_name->setText(m_customer->name);
        m_document->setText(m_customer->document.value_or(QString()));
        m_phone->setText(m_customer->phone.value_or(QString()));
        m_email->setText(m_customer->email.value_or(QString()));
        m_address->setText(m_customer->address.value_or(QString()));
        m_notes->setText(m_customer->notes.value_or(QString()));
        m_photoPath = m_customer->photoPath;
        m_photo->setPhotoPath(m_photoPath);
    }
    // A change only decides what the save sends.
    connect(m_photo, &PhotoField::photoPathChanged, this,
            [this](const std::optional<QString> &path) {
                // Only the local path and the preview change here; nothing reaches the server
                // until save.
                m_photoPath = path;
                m_photo->setPhotoPath(path);
            });

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_status);
    m_action->addControls({m_photo, m_name, m_document, m_phone, m_email, m_address, m_notes});
    // FormAction calls check(), which marks the name field when the check fails.
    m_action->setCheck([this] { return check(); });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
}

CustomerFormPage::~CustomerFormPage() = default;

// The name is trimmed but kept even when empty, since check() guards it. The optional fields go
// through trimmedOrNone.
CustomerFields CustomerFormPage::fields() const
{
    CustomerFields fields;
    fields.name = m_name->text().trimmed();
    fields.document = trimmedOrNone(m_document->text());
    fields.phone = trimmedOrNone(m_phone->text());
    fields.email = trimmedOrNone(m_email->text());
    fields.address = trimmedOrNone(m_address->text());
    fields.notes = trimmedOrNone(m_notes->text());
    return fields;
}

bool CustomerFormPage::check()
{
    // The trimmed length is used, so " a " counts as 1 and fails, while "Jo" passes.
    const bool valid = m_name->text().trimmed().size() >= 2;
    m_name->setErrorText(valid ? QString() : QStringLiteral("Mínimo 2 letras"));
    return valid;
}

QCoro::Task<void> CustomerFormPage::save()
{
    QPointer<CustomerFormPage> self(this);
    // The inputs are taken when save is clicked, so edits made while the save runs are not sent.
    const CustomerFields input = fields();
    const std::optional<QString> photoPath = m_photoPath;
    // Built apart: GCC 12 destroys a capturing lambda made inside a co_await twice.
    const FormAction::Work work = [this, input, photoPath] {
        return saveWork(input, photoPath);
    };
    const FormAction::Outcome outcome = co_await m_action->submit(work);
    // The page closes only when it still exists and the save succeeded. A failure leaves the form
    // open for a retry.
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}

QCoro::Task<void> CustomerFormPage::saveWork(CustomerFields fields,
                                             std::optional<QString> photoPath)
{
    QPointer<CustomerFormPage> self(this);
    // A local copy of the shared pointer keeps the repository alive across the awaits, even if the
    // page is destroyed meanwhile.
    const std::shared_ptr<CustomersRepository> repository = m_repository;
    // The photo baseline is the customer's path before this save. A new customer has none, so any
    // chosen photo differs from it.
    const std::optional<QString> startPath = m_customer ? m_customer->photoPath : std::nullopt;
    Customer customer;
    if (m_customer) {
        const QString id = m_customer->id;
        customer = co_await repository->updateCustomer(id, fields);
    } else {
        customer = co_await repository->createCustomer(fields);
        // A retry after a failed photo call edits the customer just created.
        if (self)
            m_customer = customer;
    }
    // m_saved is written only while the page exists. The same holds for m_customer.
    if (self)
        m_saved = customer;
    // For example, when editing a customer whose photo is unchanged, both paths are equal and no
    // photo call is made. When a new customer gets a photo, nullopt against a path triggers the
    // call. A path set back to none is also sent.
    if (photoPath != startPath) {
        const QString id = customer.id;
        co_await repository->setCustomerPhoto(id, photoPath);
        // The returned customer does not carry the new photo path, so it is patched locally before
        // being stored.
        customer.photoPath = photoPath;
        if (self) {
            m_saved = customer;
            m_customer = customer;
        }
    }
}
