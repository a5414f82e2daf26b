/*
 * Turns backend JSON objects into Employee and SalaryConfig records and computes a salary
 * configuration's totals. Required fields are read through requiredText and requiredNumber, each
 * given a record label. Optional fields fall back to none or to the same defaults the structs
 * declare.
 */
#include "features/employees/data/employee_records.h"

#include "shared/errors/state_error.h"
#include "shared/models/catalog_values.h"
#include "shared/utils/exact_money.h"

Employee Employee::fromJson(const QJsonObject &json)
{
    // The label is handed to every required-field read, and it also starts the StateError raised
    // when start_date is unreadable.
    const QString record = QStringLiteral("Colaborador");
    Employee employee;
    employee.id = requiredText(json, QLatin1String("id"), record);
    employee.name = requiredText(json, QLatin1String("name"), record);
    employee.document = optionalText(json.value(QLatin1String("document")));
    employee.matricula = optionalText(json.value(QLatin1String("matricula")));
    employee.phone = optionalText(json.value(QLatin1String("phone")));
    employee.email = optionalText(json.value(QLatin1String("email")));
    employee.photoPath = optionalText(json.value(QLatin1String("photo_path")));
    employee.notes = optionalText(json.value(QLatin1String("notes")));
    // A missing status counts as active, matching the struct's default.
    employee.status
        = optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("active"));
    return employee;
}

// For example, benefits of 200.5 and 99.5 total 300, and with a base of 1500 monthlyTotal then
// gives 1800.
double SalaryConfig::benefitsTotal() const
{
    QList<double> values;
    for (const auto &benefit : benefits)
        values.append(benefit.second);
    return exactSumOf(values);
}

double SalaryConfig::monthlyTotal() const
{
    return exactSumOf({baseSalary, benefitsTotal()});
}

SalaryConfig SalaryConfig::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Configuração salarial");
    SalaryConfig config;
    config.id = requiredText(json, QLatin1String("id"), record);
    config.baseSalary = requiredNumber(json, QLatin1String("base_salary"), record);
    const std::optional<QDate> start = optionalDate(json.value(QLatin1String("start_date")));
    // A configuration without a readable start date is rejected outright rather than given a
    // default date.
    if (!start)
        throw StateError(QStringLiteral("%1 sem start_date legível.").arg(record));
    config.startDate = *start;
    config.endDate = optionalDate(json.value(QLatin1String("end_date")));
    // Without a closing_day, the fifth is used, the same default the struct declares.
    config.closingDay = optionalInteger(json.value(QLatin1String("closing_day"))).value_or(5);
    const QJsonObject benefits = json.value(QLatin1String("benefits")).toObject();
    // QJsonObject iterates in key order, so benefits end up sorted by name. Values that are not
    // numbers, such as text or null, are skipped.
    for (auto it = benefits.begin(); it != benefits.end(); ++it) {
        if (it.value().isDouble())
            config.benefits.append({it.key(), it.value().toDouble()});
    }
    config.status
        = optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("active"));
    return config;
}
