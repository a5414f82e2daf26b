#pragma once

#include "features/employees/data/employees_repository.h"
#include "shared/widgets/material_dialog.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>

#include <memory>
#include <optional>

class FormAction;
class IconButton;
class ListRow;
class MoneyMaskInput;
class QLabel;
class QVBoxLayout;
class StatusMessage;
class TextField;

// "Configuração salarial" of one saved employee: the base salary, the start and optional end,
// the closing day and the benefits. "Criar" saves it and closes the dialog with true; a refusal
// or failure stays in the dialog in red.
class SalaryConfigDialog : public MaterialDialog
{
    Q_OBJECT

public:
    SalaryConfigDialog(QWidget *context, QString employeeId,
                       std::shared_ptr<EmployeesRepository> repository);

    // Why the values cannot be saved, or none.
    static std::optional<QString> refusal(double baseSalary, const QString &closingDay);
    // The benefits with one more, when its trimmed name is not empty and its value, read as
    // pt-BR decimal (unreadable is 0), is above 0.
    static QList<QPair<QString, double>> withBenefit(QList<QPair<QString, double>> benefits,
                                                     const QString &name, const QString &value);

    MoneyMaskInput *baseInput() const { return m_base; }
    ListRow *startRow() const { return m_startRow; }
    ListRow *endRow() const { return m_endRow; }
    TextField *closingDayField() const { return m_closingDay; }
    TextField *benefitNameField() const { return m_benefitName; }
    TextField *benefitValueField() const { return m_benefitValue; }
    MaterialButton *addBenefitButton() const { return m_addBenefit; }
    MaterialButton *createButton() const { return m_create; }
    StatusMessage *errorLine() const { return m_error; }
    const QList<QPair<QString, double>> &benefits() const { return m_benefits; }
    QDate startDate() const { return m_start; }
    std::optional<QDate> endDate() const { return m_end; }
    void setStartDate(const QDate &date);
    void setEndDate(const std::optional<QDate> &date);

    // The configuration as "Criar" would send it.
    SalaryConfigInput input() const;

private:
    void showDates();
    void showBenefits();
    QCoro::Task<void> pickStart();
    QCoro::Task<void> pickEnd();
    QCoro::Task<void> create();
    QCoro::Task<void> createWork(SalaryConfigInput input);

    QString m_employeeId;
    std::shared_ptr<EmployeesRepository> m_repository;
    QDate m_start;
    std::optional<QDate> m_end;
    QList<QPair<QString, double>> m_benefits;
    MoneyMaskInput *m_base = nullptr;
    ListRow *m_startRow = nullptr;
    ListRow *m_endRow = nullptr;
    IconButton *m_endButton = nullptr;
    TextField *m_closingDay = nullptr;
    QVBoxLayout *m_benefitRows = nullptr;
    TextField *m_benefitName = nullptr;
    TextField *m_benefitValue = nullptr;
    MaterialButton *m_addBenefit = nullptr;
    StatusMessage *m_error = nullptr;
    MaterialButton *m_create = nullptr;
    FormAction *m_action = nullptr;
};
