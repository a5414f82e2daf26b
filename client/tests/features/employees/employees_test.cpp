/*
 * Drives the employees feature against the test backend, using a temporary directory that holds
 * each account's session files. initTestCase creates one owner account, and every case signs in as
 * it again. The first case builds an employee and a salary configuration through the form and its
 * dialog, then reads the result back through the repository. The second checks that a member whose
 * only permission is register_sales gets the denied state. The last case seeds data straight
 * through the repository and saves screenshots. Each wait on the backend gives up after 10
 * seconds.
 */
#include "features/employees/data/employees_repository.h"
#include "features/employees/employee_form_page.h"
#include "features/employees/employees_page.h"
#include "features/employees/salary_config_dialog.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Every account this file creates uses this password, so any SignedInSession below can sign in
// with it.
const QString password = QStringLiteral("senha-certa-1");

// Makes a new EmployeesPage the navigator's root, shows it, and blocks until the page reports its
// first load. It returns null when 10 seconds pass without loaded, so callers must QVERIFY the
// pointer before using the page.
EmployeesPage *showList(Navigator &navigator, SessionProvider &session)
{
    auto *page = new EmployeesPage(session);
    navigator.setFirstPage(page);
    navigator.resize(480, 760);
    navigator.show();
    // The spy is attached after show(), so it only catches a loaded emitted after this line; the
    // wait relies on the first load finishing later than that.
    QSignalSpy loaded(page, &EmployeesPage::loaded);
    if (!QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, 10000))
        return nullptr;
    return page;
}

} // namespace

// Employees against the real backend: an employee and a salary configuration made through the
// pages, and who may see them.
class EmployeesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void employeeAndConfigurationThroughThePages();
    void memberWithoutViewSalarySeesNothing();
    void renderPictures();

private:
    // Holds the session files of every account this test creates; QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Email of the account made in initTestCase; each case signs in as this owner.
    QString m_ownerEmail;
};

void EmployeesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Runs before any account is created, so createAccount and every later session use the test
    // backend.
    testsupport::useTestBackend();
    m_ownerEmail
        = testsupport::createAccount(m_dir.path(), QStringLiteral("colaboradores"), password);
}

void EmployeesTest::employeeAndConfigurationThroughThePages()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    EmployeesPage *page = showList(navigator, owner.provider());
    QVERIFY(page);
    QCOMPARE(page->state(), EmployeesPage::State::Rows);
    QSignalSpy loaded(page, &EmployeesPage::loaded);

    // std::nullopt opens a blank form for a new employee, so the active switch is still hidden and
    // the hint tells the user to press "Nova".
    page->openForm(std::nullopt);
    auto *form = qobject_cast<EmployeeFormPage *>(navigator.currentPage());
    QVERIFY(form);
    QVERIFY(!form->activeSwitch()->isVisibleTo(form));
    QVERIFY(form->salaryHint()->text().startsWith(QStringLiteral("Toque em \"Nova\"")));
    // "Nova" without a name only says what is missing.
    form->newConfigButton()->click();
    QCOMPARE(form->errorLine()->message(), QStringLiteral("Informe o nome do colaborador."));
    // The refused click created no employee, so the form still has no id.
    QVERIFY(!form->employeeId());
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_form_new")));

    form->nameField()->setText(QStringLiteral("Rita Alves"));
    // The padded matricula is stored trimmed; the repository read at the end expects "42".
    form->matriculaField()->setText(QStringLiteral(" 42 "));
    // With a name filled in, "Nova" first creates the employee and then opens the salary dialog.
    // That is why the employee id, the "Colaborador" title and the visible switch are all checked
    // only after the dialog shows up.
    form->newConfigButton()->click();
    SalaryConfigDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (dialog = qobject_cast<SalaryConfigDialog *>(ModalOverlay::topmost(navigator.window()))),
        10000);
    QVERIFY(form->employeeId());
    QCOMPARE(form->appBar()->title(), QStringLiteral("Colaborador"));
    QVERIFY(form->activeSwitch()->isVisibleTo(form));

    // Refusals stay in the dialog.
    dialog->createButton()->click();
    QCOMPARE(dialog->errorLine()->message(), QStringLiteral("Informe o salário base."));
    // The field is cleared before typing so the mask starts from empty.
    dialog->baseInput()->lineEdit()->clear();
    // The money mask reads typed digits as cents, so "180000" becomes 1800.00; this is the
    // baseSalary checked below.
    QTest::keyClicks(dialog->baseInput()->lineEdit(), QStringLiteral("180000"));
    // 29 is outside the 1–28 range the dialog accepts, so creation is refused again and the dialog
    // stays open.
    dialog->closingDayField()->setText(QStringLiteral("29"));
    dialog->createButton()->click();
    QCOMPARE(dialog->errorLine()->message(), QStringLiteral("Dia de fechamento deve ser 1 a 28."));
    dialog->closingDayField()->setText(QStringLiteral("28"));
    dialog->setStartDate(QDate(2025, 1, 1));
    dialog->setEndDate(QDate(2026, 12, 31));
    dialog->benefitNameField()->setText(QStringLiteral("Vale-transporte"));
    dialog->benefitValueField()->setText(QStringLiteral("220,50"));
    dialog->addBenefitButton()->click();
    // A benefit worth 0 is not added, so only the 220,50 benefit remains and the list size is 1.
    dialog->benefitNameField()->setText(QStringLiteral("Zero"));
    dialog->benefitValueField()->setText(QStringLiteral("0"));
    dialog->addBenefitButton()->click();
    QCOMPARE(dialog->benefits().size(), 1);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_salary_dialog")));
    QSignalSpy configs(form, &EmployeeFormPage::configsSettled);
    dialog->createButton()->click();
    // configsSettled on its own is not enough; the check also waits until loading ends and exactly
    // one configuration is listed.
    QTRY_VERIFY_WITH_TIMEOUT(
        !configs.isEmpty() && !form->isLoadingConfigs() && form->configs().size() == 1, 10000);
    const SalaryConfig config = form->configs().first();
    QCOMPARE(config.baseSalary, 1800.0);
    QCOMPARE(config.closingDay, 28);
    QCOMPARE(config.startDate, QDate(2025, 1, 1));
    QCOMPARE(config.endDate.value_or(QDate()), QDate(2026, 12, 31));
    // 1800 base plus the single 220.50 benefit gives a monthly total of 2020.5.
    QCOMPARE(config.monthlyTotal(), 2020.5);
    QVERIFY(config.isActive());
    // Once a configuration exists, the hint about creating one is hidden.
    QVERIFY(form->salaryHint()->isHidden());
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_form_record")));

    // Switching it off through the card's action, then back in the repository's list.
    configs.clear();
    // toggleConfig changes the configuration's status, and the reload settles with it marked
    // "inactive".
    form->toggleConfig(config);
    QTRY_VERIFY_WITH_TIMEOUT(!configs.isEmpty(), 10000);
    QCOMPARE(form->configs().first().status, QStringLiteral("inactive"));

    // Saving the existing employee closes the form, and the list shows it.
    loaded.clear();
    // Unchecking the active switch is what lets the repository query below find the employee under
    // the "inactive" filter.
    form->activeSwitch()->setChecked(false);
    form->saveButton()->click();
    // A depth of 1 means the form was popped and the list is back on top.
    QTRY_COMPARE_WITH_TIMEOUT(navigator.depth(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    const QList<Employee> rita = runTask(
        EmployeesRepository().listEmployees(QStringLiteral("Rita"), QStringLiteral("inactive")));
    QCOMPARE(rita.size(), 1);
    QCOMPARE(rita.first().matricula.value_or(QString()), QStringLiteral("42"));
    // rowSubtitle joins the matricula and the status word with " • ".
    QCOMPARE(EmployeesPage::rowSubtitle(rita.first()), QStringLiteral("Matrícula 42 • Inativo"));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_list")));
}

void EmployeesTest::memberWithoutViewSalarySeesNothing()
{
    // The owner session lives only inside this block, just long enough to read the organization id
    // the member joins.
    QString organizationId;
    {
        SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
        organizationId = owner.organizationId();
    }
    testsupport::AccountOptions options;
    options.joinOrganizationId = organizationId;
    // Only register_sales is granted, with no permission to view salaries. The page must therefore
    // open in Denied and offer no new button.
    options.permissions = {QStringLiteral("register_sales")};
    const QString memberEmail = testsupport::createAccount(
        m_dir.path(), QStringLiteral("colaboradores-sem"), password, options);
    SignedInSession member(m_dir.path(), memberEmail, memberEmail, password);
    Navigator navigator;
    EmployeesPage *page = showList(navigator, member.provider());
    QVERIFY(page);
    QCOMPARE(page->state(), EmployeesPage::State::Denied);
    QVERIFY(!page->newButton());
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_denied")));
}

// Seeds an employee and a salary configuration through the repository rather than the pages, then
// renders the list, the employee's form and the tab mode.
void EmployeesTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    EmployeesRepository employees;
    EmployeeFields fields;
    fields.name = QStringLiteral("Marcos Lima");
    fields.matricula = QStringLiteral("7");
    fields.document = QStringLiteral("12345678909");
    // createEmployee returns the new id, which links the configuration to the employee and later
    // finds the row in the list.
    const QString id = runTask(employees.createEmployee(fields));
    SalaryConfigInput config;
    config.employeeId = id;
    config.baseSalary = 2100;
    config.startDate = QDate(2025, 1, 1);
    // Two benefits on top of the base, so the configuration card has more than a bare salary to
    // draw.
    config.benefits
        = {{QStringLiteral("Vale-refeição"), 480}, {QStringLiteral("Vale-transporte"), 210}};
    runTask(employees.createSalaryConfig(config));

    Navigator navigator;
    EmployeesPage *page = showList(navigator, owner.provider());
    QVERIFY(page);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_page")));
    // Rows from earlier cases may also be listed, so the seeded employee is found by its id.
    const auto marcos = std::find_if(page->employees().cbegin(), page->employees().cend(),
                                     [&](const Employee &e) { return e.id == id; });
    QVERIFY(marcos != page->employees().cend());
    page->openForm(*marcos);
    auto *form = qobject_cast<EmployeeFormPage *>(navigator.currentPage());
    QVERIFY(form);
    QSignalSpy configs(form, &EmployeeFormPage::configsSettled);
    // The picture is taken only after the form's configurations have settled, so the card is
    // drawn.
    QTRY_VERIFY_WITH_TIMEOUT(!configs.isEmpty(), 10000);
    // The window is made taller so the whole existing-employee form fits in the picture.
    navigator.resize(480, 1100);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_form_existing")));

    // The same page built in Tab mode, pushed over the form and given its own load wait before its
    // picture is taken.
    auto *tab = new EmployeesPage(owner.provider(), EmployeesPage::Mode::Tab);
    QSignalSpy loaded(tab, &EmployeesPage::loaded);
    navigator.push(tab);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    navigator.resize(480, 760);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("employees_tab")));
}

VENDIMO_UI_TEST_MAIN(EmployeesTest)
#include "employees_test.moc"
