/*
 * Unit checks, with no backend, of how employee and salary-configuration rows are parsed, the
 * subtitles the employee pages build, the salary dialog's validation and benefit-adding helpers,
 * and the arguments of the employee and salary procedures. Each slot passes JSON or plain values
 * to static members and compares the results, so slots share no state. Money text is read with dot
 * thousands and comma decimals, and benefit sums are expected to come out as exact decimals.
 */
#include "features/employees/data/employee_records.h"
#include "features/employees/data/employees_repository.h"
#include "features/employees/employee_form_page.h"
#include "features/employees/employees_page.h"
#include "features/employees/salary_config_dialog.h"

#include "support/test_main.h"

#include <QApplication>
#include <QJsonDocument>

namespace {

// Returns an empty object for invalid or non-object JSON, so a broken fixture looks like missing
// fields.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// What the employee screens read from backend rows, the salary dialog's rules and the exact
// arguments of the employee and salary procedures.
class EmployeeRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void employeeRowsAndSubtitles();
    void salaryRowsReadWithDefaults();
    void configSubtitles();
    void configRefusals();
    void benefitsAddedOnlyWithNameAndValue();
    void procedureArguments();
};

// The subtitle joins the labelled matricula, the document and an inactive marker with bullets. An
// employee with an empty matricula and no other fields gets an empty subtitle, and a missing
// status reads as active.
void EmployeeRecordsTest::employeeRowsAndSubtitles()
{
    const Employee employee = Employee::fromJson(parsed(
        R"({"id": "e1", "name": "Rita", "matricula": "42", "document": "123", "status": "inactive"})"));
    QCOMPARE(EmployeesPage::rowSubtitle(employee), QStringLiteral("Matrícula 42 • 123 • Inativo"));
    const Employee bare
        = Employee::fromJson(parsed(R"({"id": "e2", "name": "Léo", "matricula": ""})"));
    QVERIFY(bare.isActive());
    QCOMPARE(EmployeesPage::rowSubtitle(bare), QString());
}

void EmployeeRecordsTest::salaryRowsReadWithDefaults()
{
    // With no closing_day the day is 5, and an unparseable end_date becomes no end date. Only
    // numeric benefit values are kept, with text and null dropped, which leaves two.
    const SalaryConfig config = SalaryConfig::fromJson(parsed(R"({"id": "s1", "base_salary": 1500.1,
        "start_date": "2025-02-01", "end_date": "ontem", "employee_id": "e1",
        "employees": {"name": "Rita"},
        "benefits": {"VT": 0.1, "VR": 0.2, "nota": "x", "plano": null}})"));
    QCOMPARE(config.closingDay, 5);
    QCOMPARE(config.startDate, QDate(2025, 2, 1));
    QVERIFY(!config.endDate);
    QCOMPARE(config.benefits.size(), 2);
    // Summed on decimals: 0,1 + 0,2 is 0,3 and the month 1.500,40.
    QCOMPARE(config.benefitsTotal(), 0.3);
    QCOMPARE(config.monthlyTotal(), 1500.4);
    QVERIFY(config.isActive());

    // Benefits given as an array are ignored entirely, and a date-time start is accepted as a
    // plain date.
    const SalaryConfig notObject = SalaryConfig::fromJson(parsed(R"({"id": "s2", "base_salary": 1,
        "start_date": "2025-02-01T00:00:00", "end_date": "2025-12-31", "closing_day": 28,
        "benefits": [1, 2], "status": "inactive"})"));
    QVERIFY(notObject.benefits.isEmpty());
    QCOMPARE(notObject.endDate.value_or(QDate()), QDate(2025, 12, 31));
    QCOMPARE(notObject.closingDay, 28);
    // A row missing base_salary or start_date must throw.
    QVERIFY_THROWS_EXCEPTION(std::exception, SalaryConfig::fromJson(parsed(
                                                 R"({"id": "s3", "start_date": "2025-02-01"})")));
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             SalaryConfig::fromJson(parsed(R"({"id": "s4", "base_salary": 1})")));
}

// An open config reads "a partir de" plus its start. A closed one puts the range, closing day and
// inactive marker on the first line and its bullet-joined benefits on a second line. Only the
// prefix, a middle piece and the suffix are checked, so the currency text between each name and
// value is not pinned down.
void EmployeeRecordsTest::configSubtitles()
{
    SalaryConfig open;
    open.startDate = QDate(2025, 3, 1);
    QCOMPARE(EmployeeFormPage::configSubtitle(open),
             QStringLiteral("a partir de 01/03/2025 • fecha dia 5"));
    SalaryConfig closed = open;
    closed.endDate = QDate(2025, 12, 31);
    closed.closingDay = 10;
    closed.status = QStringLiteral("inactive");
    closed.benefits = {{QStringLiteral("VT"), 200}, {QStringLiteral("VR"), 350.5}};
    const QString subtitle = EmployeeFormPage::configSubtitle(closed);
    QVERIFY2(subtitle.startsWith(
                 QStringLiteral("01/03/2025 – 31/12/2025 • fecha dia 10 • inativa\nVT ")),
             qPrintable(subtitle));
    QVERIFY(subtitle.contains(QStringLiteral("200,00 • VR ")));
    QVERIFY(subtitle.endsWith(QStringLiteral("350,50")));
}

// Per the cases, a zero or negative base is refused. Closing-day text is trimmed and must be a
// whole number from 1 to 28, so empty, non-numeric, 0 and 29 all get the day message.
void EmployeeRecordsTest::configRefusals()
{
    const QString day = QStringLiteral("Dia de fechamento deve ser 1 a 28.");
    struct Case
    {
        double base;
        QString closingDay;
        std::optional<QString> refusal;
    };
    const QList<Case> cases{
        {0, QStringLiteral("5"), QStringLiteral("Informe o salário base.")},
        {-1, QStringLiteral("5"), QStringLiteral("Informe o salário base.")},
        {1000, QStringLiteral("0"), day},
        {1000, QStringLiteral("29"), day},
        {1000, QStringLiteral("dez"), day},
        {1000, QString(), day},
        {1000, QStringLiteral(" 28 "), std::nullopt},
        {0.01, QStringLiteral("1"), std::nullopt},
    };
    for (const Case &c : cases)
        QCOMPARE(SalaryConfigDialog::refusal(c.base, c.closingDay), c.refusal);
}

// withBenefit returns a new list. It appends only when the trimmed name is non-empty and the
// parsed value is above zero, stores the trimmed name, and appends a repeated name rather than
// merging it.
void EmployeeRecordsTest::benefitsAddedOnlyWithNameAndValue()
{
    QList<QPair<QString, double>> benefits;
    benefits = SalaryConfigDialog::withBenefit(benefits, QStringLiteral("  VT "),
                                               QStringLiteral("1.200,50"));
    benefits = SalaryConfigDialog::withBenefit(benefits, QStringLiteral("VR"), QStringLiteral("0"));
    benefits
        = SalaryConfigDialog::withBenefit(benefits, QStringLiteral("  "), QStringLiteral("10"));
    benefits
        = SalaryConfigDialog::withBenefit(benefits, QStringLiteral("VR"), QStringLiteral("abc"));
    benefits
        = SalaryConfigDialog::withBenefit(benefits, QStringLiteral("VT"), QStringLiteral("99"));
    QCOMPARE(benefits, (QList<QPair<QString, double>>{{QStringLiteral("VT"), 1200.5},
                                                      {QStringLiteral("VT"), 99}}));
}

void EmployeeRecordsTest::procedureArguments()
{
    SalaryConfigInput input;
    input.employeeId = QStringLiteral("e1");
    input.baseSalary = 1800;
    input.startDate = QDate(2025, 4, 1);
    input.closingDay = 28;
    // Two benefits named alike: the later value is sent.
    input.benefits
        = {{QStringLiteral("VT"), 100}, {QStringLiteral("VR"), 300}, {QStringLiteral("VT"), 150}};
    // Benefits go out as a JSON object keyed by name, so duplicates collapse; an unset end date is
    // sent as null.
    QCOMPARE(QJsonDocument(employee_params::salaryConfig(input)).toJson(QJsonDocument::Compact),
             QByteArray(R"({"p_base_salary":1800,"p_benefits":{"VR":300,"VT":150},)"
                        R"("p_closing_day":28,"p_employee_id":"e1","p_end_date":null,)"
                        R"("p_start_date":"2025-04-01"})"));
    input.endDate = QDate(2025, 12, 31);
    QCOMPARE(employee_params::salaryConfig(input).value("p_end_date").toString(),
             QStringLiteral("2025-12-31"));

    EmployeeFields fields;
    fields.name = QStringLiteral("Rita");
    fields.matricula = QStringLiteral("42");
    // Create arguments always carry all seven keys, with unset ones, including the photo path,
    // sent as null. Update adds p_employee_id.
    const QJsonObject created = employee_params::fields(fields);
    QCOMPARE(created.keys(), (QStringList{"p_document", "p_email", "p_matricula", "p_name",
                                          "p_notes", "p_phone", "p_photo_path"}));
    QVERIFY(created.value("p_photo_path").isNull());
    QCOMPARE(
        employee_params::update(QStringLiteral("e1"), fields).value("p_employee_id").toString(),
        QStringLiteral("e1"));
    // A list request with no search and no status still sends both keys, as null, and nothing
    // else.
    const QJsonObject all = employee_params::list(std::nullopt, std::nullopt);
    QVERIFY(all.value("p_search").isNull() && all.value("p_status").isNull());
    QCOMPARE(all.size(), 2);
}

VENDIMO_TEST_MAIN(EmployeeRecordsTest, QApplication)
#include "employee_records_test.moc"
