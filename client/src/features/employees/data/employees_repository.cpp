/*
 * Builds the argument objects for the backend's employee and salary procedures and runs them
 * through BaseRepository's rpc. employee_params shapes EmployeeFields, the list filters and
 * SalaryConfigInput into the keys each procedure expects. Replies are parsed into Employee and
 * SalaryConfig records, or returned as new ids. startSalaryRenewals runs the renewal check in the
 * background with its own repository and reduces any failure to a debug line.
 */
#include "features/employees/data/employees_repository.h"

#include "shared/data/wire_format.h"
#include "shared/errors/map_error.h"
#include "shared/models/catalog_values.h"

#include <QDebug>

#include <memory>

namespace employee_params {

QJsonObject fields(const EmployeeFields &fields)
{
    // The name goes as text. Every optional field, photo path included, goes through jsonOrNull,
    // so all seven keys are always sent.
    return {
        {QStringLiteral("p_name"), fields.name},
        {QStringLiteral("p_document"), jsonOrNull(fields.document)},
        {QStringLiteral("p_matricula"), jsonOrNull(fields.matricula)},
        {QStringLiteral("p_phone"), jsonOrNull(fields.phone)},
        {QStringLiteral("p_email"), jsonOrNull(fields.email)},
        {QStringLiteral("p_photo_path"), jsonOrNull(fields.photoPath)},
        {QStringLiteral("p_notes"), jsonOrNull(fields.notes)},
    };
}

QJsonObject update(const QString &employeeId, const EmployeeFields &fields)
{
    // The update reuses the create arguments and adds p_employee_id.
    QJsonObject params = employee_params::fields(fields);
    params.insert(QStringLiteral("p_employee_id"), employeeId);
    return params;
}

QJsonObject list(const std::optional<QString> &search, const std::optional<QString> &status)
{
    // Both keys are always present; a filter that is none goes through jsonOrNull.
    return {{QStringLiteral("p_search"), jsonOrNull(search)},
            {QStringLiteral("p_status"), jsonOrNull(status)}};
}

QJsonObject salaryConfig(const SalaryConfigInput &input)
{
    // Benefits become one JSON object keyed by name, and insert replaces an existing key. So VT
    // 100, VR 200, VT 150 is sent as VR 200 and VT 150.
    QJsonObject benefits;
    for (const auto &benefit : input.benefits)
        benefits.insert(benefit.first, benefit.second);
    // Dates go as calendar date text. A configuration without an end date sends p_end_date as
    // null.
    return {
        {QStringLiteral("p_employee_id"), input.employeeId},
        {QStringLiteral("p_base_salary"), input.baseSalary},
        {QStringLiteral("p_start_date"), wire::calendarDateText(input.startDate)},
        {QStringLiteral("p_end_date"), input.endDate
                                           ? QJsonValue(wire::calendarDateText(*input.endDate))
                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("p_closing_day"), input.closingDay},
        {QStringLiteral("p_benefits"), benefits},
    };
}

} // namespace employee_params

namespace {

// The repository is held by shared pointer inside the coroutine, so it lives until the check ends
// even though startSalaryRenewals does not wait.
QCoro::Task<void> runRenewals(std::shared_ptr<EmployeesRepository> repository, QString component)
{
    // Every exception, whatever its type, is caught and mapped to a message, so nothing escapes a
    // task that nobody awaits.
    try {
        co_await repository->checkSalaryRenewals();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("%1: falha ao verificar renovações salariais: %2")
                                  .arg(component, mapError(std::current_exception()).message());
    }
}

} // namespace

void startSalaryRenewals(const QString &component)
{
    // The returned task is dropped. The check runs on its own with a fresh repository built with
    // the default client argument.
    runRenewals(std::make_shared<EmployeesRepository>(), component);
}

EmployeesRepository::EmployeesRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QList<Employee>> EmployeesRepository::listEmployees(std::optional<QString> search,
                                                                std::optional<QString> status) const
{
    const QJsonObject params = employee_params::list(search, status);
    // The backend returns the list as one JSON value, and recordsOf parses each entry as an
    // Employee in the order received.
    co_return recordsOf<Employee>(
        co_await rpc<QJsonValue>(QStringLiteral("list_employees_all"), params));
}

QCoro::Task<QString> EmployeesRepository::createEmployee(EmployeeFields fields) const
{
    const QJsonObject params = employee_params::fields(fields);
    // The procedure's answer is the new employee's id, read directly as text.
    co_return co_await rpc<QString>(QStringLiteral("create_employee"), params);
}

QCoro::Task<void> EmployeesRepository::updateEmployee(QString employeeId,
                                                      EmployeeFields fields) const
{
    const QJsonObject params = employee_params::update(employeeId, fields);
    co_await rpc<void>(QStringLiteral("update_employee"), params);
}

QCoro::Task<void> EmployeesRepository::setEmployeeStatus(QString employeeId, QString status) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_employee_id"), employeeId},
                             {QStringLiteral("p_status"), status}};
    co_await rpc<void>(QStringLiteral("set_employee_status"), params);
}

QCoro::Task<QList<SalaryConfig>> EmployeesRepository::listSalaryConfigs(QString employeeId) const
{
    const QJsonObject params{{QStringLiteral("p_employee_id"), employeeId}};
    // Each returned entry is parsed with SalaryConfig::fromJson's rules, so one without a readable
    // start date fails the whole call.
    co_return recordsOf<SalaryConfig>(
        co_await rpc<QJsonValue>(QStringLiteral("list_salary_configs"), params));
}

QCoro::Task<QString> EmployeesRepository::createSalaryConfig(SalaryConfigInput input) const
{
    const QJsonObject params = employee_params::salaryConfig(input);
    co_return co_await rpc<QString>(QStringLiteral("create_salary_config"), params);
}

QCoro::Task<void> EmployeesRepository::setSalaryConfigStatus(QString configId, QString status) const
{
    const QJsonObject params{{QStringLiteral("p_config_id"), configId},
                             {QStringLiteral("p_status"), status}};
    co_await rpc<void>(QStringLiteral("set_salary_config_status"), params);
}

QCoro::Task<void> EmployeesRepository::deleteSalaryConfig(QString configId) const
{
    const QJsonObject params{{QStringLiteral("p_config_id"), configId}};
    co_await rpc<void>(QStringLiteral("delete_salary_config"), params);
}

QCoro::Task<qint64> EmployeesRepository::checkSalaryRenewals() const
{
    // A null answer converts to 0.
    co_return co_await rpc<qint64>(QStringLiteral("check_salary_renewals"));
}
