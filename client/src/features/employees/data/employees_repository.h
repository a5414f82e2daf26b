#pragma once

#include "features/employees/data/employee_records.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What the employee form saves: the name trimmed, every other text trimmed or none when blank.
struct EmployeeFields
{
    QString name = {};
    std::optional<QString> document = {};
    std::optional<QString> matricula = {};
    std::optional<QString> phone = {};
    std::optional<QString> email = {};
    std::optional<QString> photoPath = {};
    std::optional<QString> notes = {};

    friend bool operator==(const EmployeeFields &, const EmployeeFields &) = default;
};

// A new salary configuration. Benefits in the order typed: a later one with a name already
// used replaces the earlier value.
struct SalaryConfigInput
{
    QString employeeId = {};
    double baseSalary = 0;
    QDate startDate = {};
    std::optional<QDate> endDate = {};
    int closingDay = 5;
    QList<QPair<QString, double>> benefits = {};
};

// Employees and their salary configurations, all through the backend's procedures, which
// check the salary permission.
class EmployeesRepository : public BaseRepository
{
public:
    explicit EmployeesRepository(SupabaseClient *client = nullptr);

    // In the backend's order; none for either filter lists everything.
    QCoro::Task<QList<Employee>> listEmployees(std::optional<QString> search,
                                               std::optional<QString> status) const;
    // The new employee's id.
    QCoro::Task<QString> createEmployee(EmployeeFields fields) const;
    QCoro::Task<void> updateEmployee(QString employeeId, EmployeeFields fields) const;
    QCoro::Task<void> setEmployeeStatus(QString employeeId, QString status) const;
    QCoro::Task<QList<SalaryConfig>> listSalaryConfigs(QString employeeId) const;
    // The new configuration's id.
    QCoro::Task<QString> createSalaryConfig(SalaryConfigInput input) const;
    QCoro::Task<void> setSalaryConfigStatus(QString configId, QString status) const;
    QCoro::Task<void> deleteSalaryConfig(QString configId) const;
    // Has the backend book the salaries now due; the number of payables it created.
    QCoro::Task<qint64> checkSalaryRenewals() const;
};

// Books the salaries now due without anyone waiting for it: a failure only leaves a debug line
// naming `component`.
void startSalaryRenewals(const QString &component);

// The procedures' arguments, apart so their exact shape can be checked without a backend.
namespace employee_params {
QJsonObject fields(const EmployeeFields &fields);
QJsonObject update(const QString &employeeId, const EmployeeFields &fields);
QJsonObject list(const std::optional<QString> &search, const std::optional<QString> &status);
QJsonObject salaryConfig(const SalaryConfigInput &input);
} // namespace employee_params
