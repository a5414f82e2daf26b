#pragma once

#include "features/employees/data/employees_repository.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class AppBar;
class FormAction;
class MaterialButton;
class MaterialSwitch;
class PhotoField;
class PhotoPicker;
class QLabel;
class QVBoxLayout;
class SessionProvider;
class StatusMessage;
class TextField;

// "Novo colaborador" / "Colaborador": the employee's data and, once saved, the salary record.
// Saving a new employee keeps the form open on it, so the salary record can be added; saving
// an existing one closes the form with true.
class EmployeeFormPage : public Page
{
    Q_OBJECT

public:
    EmployeeFormPage(SessionProvider &session, std::optional<Employee> employee,
                     std::shared_ptr<EmployeesRepository> repository = {},
                     PhotoPicker *picker = nullptr, QWidget *parent = nullptr);
    ~EmployeeFormPage() override;

    AppBar *appBar() const { return m_appBar; }
    MaterialButton *saveButton() const { return m_save; }
    PhotoField *photoField() const { return m_photo; }
    TextField *nameField() const { return m_name; }
    TextField *documentField() const { return m_document; }
    TextField *matriculaField() const { return m_matricula; }
    TextField *phoneField() const { return m_phone; }
    TextField *emailField() const { return m_email; }
    TextField *notesField() const { return m_notes; }
    MaterialSwitch *activeSwitch() const { return m_active; }
    MaterialButton *newConfigButton() const { return m_newConfig; }
    StatusMessage *errorLine() const { return m_error; }
    QLabel *salaryHint() const { return m_hint; }
    // None until the employee is saved.
    const std::optional<QString> &employeeId() const { return m_employeeId; }
    const QList<SalaryConfig> &configs() const { return m_configs; }
    bool isLoadingConfigs() const { return m_loadingConfigs; }

    // The texts as sent: the name trimmed, the others trimmed or none when blank.
    EmployeeFields fields() const;
    // "{start} – {end}" or "a partir de {start}", the closing day, "inativa", then the
    // benefits on a line of their own.
    static QString configSubtitle(const SalaryConfig &config);

    QCoro::Task<void> save();
    // "Nova": saves a new employee first.
    QCoro::Task<void> newConfig();
    QCoro::Task<void> loadConfigs();
    QCoro::Task<void> toggleConfig(SalaryConfig config);
    QCoro::Task<void> deleteConfig(SalaryConfig config);

signals:
    // A new employee was saved (the form stays open on it).
    void employeeCreated();
    void configsSettled();

private:
    bool check();
    QCoro::Task<void> saveWork(EmployeeFields fields, bool active);
    QCoro::Task<void> openConfigDialog();
    void showConfigs();

    SessionProvider &m_session;
    std::optional<Employee> m_employee;
    std::shared_ptr<EmployeesRepository> m_repository;
    std::optional<QString> m_employeeId;
    std::optional<QString> m_photoPath;
    bool m_startedActive = true;
    bool m_dialogWanted = false;
    bool m_loadingConfigs = false;
    QList<SalaryConfig> m_configs;

    AppBar *m_appBar = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
    PhotoField *m_photo = nullptr;
    TextField *m_name = nullptr;
    TextField *m_document = nullptr;
    TextField *m_matricula = nullptr;
    TextField *m_phone = nullptr;
    TextField *m_email = nullptr;
    TextField *m_notes = nullptr;
    MaterialSwitch *m_active = nullptr;
    MaterialButton *m_newConfig = nullptr;
    QWidget *m_configsProgress = nullptr;
    QLabel *m_hint = nullptr;
    QVBoxLayout *m_cards = nullptr;
    StatusMessage *m_error = nullptr;
};
