#pragma once

#include "features/customers/data/customers_repository.h"
#include "shared/models/customer.h"
#include "shared/navigation/page.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class FormAction;
class MaterialButton;
class PhotoField;
class PhotoPicker;
class SessionProvider;
class StatusMessage;
class TextField;

// "Novo cliente" / "Editar cliente": the photo and the customer's texts. Saving creates or
// updates the customer, then sets the photo when it changed, and finishes the page with true;
// a failure stays in the form above the fields, the typed values kept.
class CustomerFormPage : public Page
{
    Q_OBJECT

public:
    // The repository and photo picker are the program's unless given.
    CustomerFormPage(SessionProvider &session, std::optional<Customer> customer,
                     std::shared_ptr<CustomersRepository> repository = {},
                     PhotoPicker *picker = nullptr, QWidget *parent = nullptr);
    ~CustomerFormPage() override;

    PhotoField *photoField() const { return m_photo; }
    TextField *nameField() const { return m_name; }
    TextField *documentField() const { return m_document; }
    TextField *phoneField() const { return m_phone; }
    TextField *emailField() const { return m_email; }
    TextField *addressField() const { return m_address; }
    TextField *notesField() const { return m_notes; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *statusLine() const { return m_status; }
    // The customer as last saved; none before a save.
    const std::optional<Customer> &saved() const { return m_saved; }

    // The texts as sent: the name trimmed, the others trimmed or none when blank.
    CustomerFields fields() const;

    QCoro::Task<void> save();

private:
    bool check();
    QCoro::Task<void> saveWork(CustomerFields fields, std::optional<QString> photoPath);

    SessionProvider &m_session;
    std::optional<Customer> m_customer;
    std::shared_ptr<CustomersRepository> m_repository;
    std::optional<QString> m_photoPath;
    std::optional<Customer> m_saved;
    FormAction *m_action = nullptr;
    StatusMessage *m_status = nullptr;
    PhotoField *m_photo = nullptr;
    TextField *m_name = nullptr;
    TextField *m_document = nullptr;
    TextField *m_phone = nullptr;
    TextField *m_email = nullptr;
    TextField *m_address = nullptr;
    TextField *m_notes = nullptr;
    MaterialButton *m_save = nullptr;
};
