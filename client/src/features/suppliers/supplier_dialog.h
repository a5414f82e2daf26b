#pragma once

#include "features/suppliers/data/suppliers_repository.h"
#include "shared/widgets/material_dialog.h"

#include <QCoroTask>
#include <QMetaType>

#include <optional>

class PhotoField;
class PhotoPicker;
class TextField;

// What the supplier dialog gives back: the fields to save and the photo path it ends with.
struct SupplierFormData
{
    SupplierFields fields;
    std::optional<QString> photoPath;
};

Q_DECLARE_METATYPE(SupplierFormData)

// "Novo fornecedor" / "Editar fornecedor": the photo and the supplier's texts. The fields are
// checked only when "Salvar" is pressed; nothing is sent to the backend from here except the
// photo file itself, which the photo field uploads.
class SupplierDialog : public MaterialDialog
{
    Q_OBJECT

public:
    SupplierDialog(QWidget *context, const QString &organizationId, PhotoPicker &picker,
                   const std::optional<Supplier> &supplier);

    // None when the dialog was left without saving.
    static QCoro::Task<std::optional<SupplierFormData>> ask(QWidget *context,
                                                            QString organizationId,
                                                            PhotoPicker &picker,
                                                            std::optional<Supplier> supplier);

    // Marks the refused fields; true when every field passes.
    bool validate();
    // The fields as saved: trimmed, empty texts none, the document as digits.
    SupplierFormData formData() const;

    TextField *nameField() const { return m_name; }
    TextField *tradeNameField() const { return m_tradeName; }
    TextField *documentField() const { return m_document; }
    TextField *phoneField() const { return m_phone; }
    TextField *emailField() const { return m_email; }
    TextField *addressField() const { return m_address; }
    TextField *notesField() const { return m_notes; }
    PhotoField *photoField() const { return m_photo; }
    MaterialButton *saveButton() const { return m_save; }

private:
    void onSaveClicked();

    PhotoField *m_photo = nullptr;
    TextField *m_name = nullptr;
    TextField *m_tradeName = nullptr;
    TextField *m_document = nullptr;
    TextField *m_phone = nullptr;
    TextField *m_email = nullptr;
    TextField *m_address = nullptr;
    TextField *m_notes = nullptr;
    MaterialButton *m_save = nullptr;
    std::optional<QString> m_photoPath;
};
