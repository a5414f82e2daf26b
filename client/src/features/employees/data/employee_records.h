#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A person the shop pays a salary to; not a user of the program.
struct Employee
{
    QString id;
    QString name;
    // CPF or CNPJ.
    std::optional<QString> document;
    // The registration number.
    std::optional<QString> matricula;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> photoPath;
    std::optional<QString> notes;
    // "active" or "inactive".
    QString status = QStringLiteral("active");

    bool isActive() const { return status == QLatin1String("active"); }

    static Employee fromJson(const QJsonObject &json);
};

// One period of an employee's salary: the base plus named benefits, from a start date to an
// optional end, generated as an account payable on the closing day of each month.
struct SalaryConfig
{
    QString id;
    double baseSalary = 0;
    QDate startDate;
    std::optional<QDate> endDate;
    int closingDay = 5;
    // Benefit name and value, by name; entries that are not numbers are dropped.
    QList<QPair<QString, double>> benefits;
    QString status = QStringLiteral("active");

    bool isActive() const { return status == QLatin1String("active"); }
    // Summed on exact decimals, as money is.
    double benefitsTotal() const;
    // What a month costs: the base plus every benefit.
    double monthlyTotal() const;

    static SalaryConfig fromJson(const QJsonObject &json);
};
