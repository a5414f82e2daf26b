#pragma once

#include "features/financial/data/financial_records.h"
#include "shared/navigation/page.h"
#include "shared/widgets/form_page_frame.h"

#include <optional>

class FormAction;
class MaterialButton;
class SegmentedButton;
class StatusMessage;
class TextField;

// Creates a financial category or renames one; the direction is chosen once, when it is made.
// Finishes with true once saved.
class CategoryFormPage : public Page
{
    Q_OBJECT

public:
    explicit CategoryFormPage(std::optional<FinancialCategory> category = std::nullopt,
                              QWidget *parent = nullptr);
    ~CategoryFormPage() override;

    TextField *nameField() const { return m_name; }
    SegmentedButton *typeSelector() const { return m_type; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *errorLine() const { return m_error; }
    // "in" or "out".
    QString movementType() const;

    QCoro::Task<void> save();

private:
    bool validate();

    std::optional<FinancialCategory> m_category;
    FormPageFrame m_frame;
    StatusMessage *m_error = nullptr;
    TextField *m_name = nullptr;
    SegmentedButton *m_type = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
