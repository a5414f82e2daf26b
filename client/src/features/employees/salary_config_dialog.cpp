/*
 * Collects one salary record for an employee and creates it through the repository. The record
 * holds a base salary, a start date (today by default), an optional end date, a closing day ("5"
 * by default) and a list of named benefits. Dates come from a date picker bounded by the helpers
 * below, and the end row's button clears the end date once one is set. Benefits live in
 * m_benefits, and their rows are rebuilt from it after every addition or removal. create() first
 * applies refusal() and then runs the repository call through FormAction; the dialog closes with
 * true only when that call succeeds.
 */
#include "features/employees/salary_config_dialog.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/utils/formats.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The panel is set to this plus 48, so 368 pixels wide.
constexpr int contentWidth = 320;

// The picker's bounds: from two years back to five years ahead, on 1 January.
QDate firstPickable()
{
    // For a current year Y, this gives 1 January of Y−2.
    return QDate(QDate::currentDate().year() - 2, 1, 1);
}

QDate lastPickable()
{
    // This gives 1 January of Y+5, so the last pickable day is the first day of that year.
    return QDate(QDate::currentDate().year() + 5, 1, 1);
}

} // namespace

SalaryConfigDialog::SalaryConfigDialog(QWidget *context, QString employeeId,
                                       std::shared_ptr<EmployeesRepository> repository)
    : MaterialDialog(context, QStringLiteral("Configuração salarial"))
    , m_employeeId(std::move(employeeId))
    , m_repository(repository ? std::move(repository) : std::make_shared<EmployeesRepository>())
    , m_start(QDate::currentDate())
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(8);

    m_base = new MoneyMaskInput;
    m_base->setLabelText(QStringLiteral("Salário base"));
    m_base->setValue(0.0);
    layout->addWidget(m_base);

    m_startRow = new ListRow(QStringLiteral("Início *"));
    m_startRow->setClickable(true);
    m_startRow->setDense(true);
    auto *startButton = new IconButton(QStringLiteral("calendar_today"));
    startButton->setToolTip(QStringLiteral("Escolher início"));
    m_startRow->setTrailingWidget(startButton);
    layout->addWidget(m_startRow);
    m_endRow = new ListRow(QStringLiteral("Fim (opcional)"));
    m_endRow->setClickable(true);
    m_endRow->setDense(true);
    m_endButton = new IconButton(QStringLiteral("calendar_today"));
    m_endRow->setTrailingWidget(m_endButton);
    layout->addWidget(m_endRow);

    m_closingDay = new TextField(QStringLiteral("Dia do fechamento *"));
    m_closingDay->setText(QStringLiteral("5"));
    m_closingDay->setHelperText(QStringLiteral("1 a 28 (gera a conta do salário)"));
    // The digits hint does not restrict the text itself; refusal() still validates it.
    m_closingDay->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(m_closingDay);

    QLabel *benefitsTitle
        = makeTextLabel(QStringLiteral("Benefícios"), TextStyle::TitleSmall, AppColors::onSurface);
    QFont semiBold = benefitsTitle->font();
    semiBold.setWeight(QFont::DemiBold);
    benefitsTitle->setFont(semiBold);
    layout->addWidget(benefitsTitle);
    m_benefitRows = new QVBoxLayout;
    m_benefitRows->setSpacing(0);
    layout->addLayout(m_benefitRows);
    auto *adder = new QHBoxLayout;
    adder->setSpacing(8);
    m_benefitName = new TextField(QStringLiteral("Nome"));
    m_benefitValue = new TextField(QStringLiteral("Valor"));
    m_benefitValue->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    adder->addWidget(m_benefitName, 3);
    adder->addWidget(m_benefitValue, 2);
    layout->addLayout(adder);
    m_addBenefit
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Adicionar benefício"));
    m_addBenefit->setIconName(QStringLiteral("add_circle"));
    layout->addWidget(m_addBenefit, 0, Qt::AlignLeft);

    m_error = new StatusMessage(AppColors::onSurfaceVariant);
    layout->addWidget(m_error);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setMinimumHeight(240);
    setContent(scroll);
    setPanelWidth(contentWidth + 48);

    addAction(QStringLiteral("Cancelar"), QVariant());
    m_create = addButton(QStringLiteral("Criar"));
    m_action = new FormAction(this);
    m_action->setMainButton(m_create);
    m_action->setStatusLine(m_error);
    m_action->addControls(
        {m_base, m_startRow, m_endRow, m_closingDay, m_benefitName, m_benefitValue, m_addBenefit});

    connect(m_create, &MaterialButton::clicked, this, [this] { create(); });
    connect(m_startRow, &ListRow::clicked, this, [this] { pickStart(); });
    connect(startButton, &IconButton::clicked, this, [this] { pickStart(); });
    connect(m_endRow, &ListRow::clicked, this, [this] { pickEnd(); });
    // The same button acts on the end date according to its state: with an end set it clears it,
    // otherwise it opens the picker. showDates() keeps the icon and tooltip matching this
    // behaviour.
    connect(m_endButton, &IconButton::clicked, this, [this] {
        if (m_end)
            setEndDate(std::nullopt);
        else
            pickEnd();
    });
    // Both fields are cleared even when withBenefit rejects the entry, so an invalid name or value
    // is discarded without a message.
    connect(m_addBenefit, &MaterialButton::clicked, this, [this] {
        m_benefits = withBenefit(m_benefits, m_benefitName->text(), m_benefitValue->text());
        m_benefitName->setText(QString());
        m_benefitValue->setText(QString());
        showBenefits();
    });
    showDates();
}

std::optional<QString> SalaryConfigDialog::refusal(double baseSalary, const QString &closingDay)
{
    // Written as !(x > 0) so that zero, negative values and NaN are all refused.
    if (!(baseSalary > 0))
        return QStringLiteral("Informe o salário base.");
    bool ok = false;
    // For example, " 12 " becomes 12 and passes. "0" and "29" are out of range, and "abc" fails to
    // parse and becomes 0, so all three are refused.
    int day = closingDay.trimmed().toInt(&ok);
    if (!ok)
        day = 0;
    if (day < 1 || day > 28)
        return QStringLiteral("Dia de fechamento deve ser 1 a 28.");
    return std::nullopt;
}

QList<QPair<QString, double>>
SalaryConfigDialog::withBenefit(QList<QPair<QString, double>> benefits, const QString &name,
                                const QString &value)
{
    const QString trimmed = name.trimmed();
    // A value that fails to parse counts as 0 and is dropped, as is a blank name. An entry
    // repeating an existing name is appended again.
    const double amount = parseDecimalPt(value).value_or(0);
    if (!trimmed.isEmpty() && amount > 0)
        benefits.append({trimmed, amount});
    return benefits;
}

void SalaryConfigDialog::setStartDate(const QDate &date)
{
    m_start = date;
    showDates();
}

void SalaryConfigDialog::setEndDate(const std::optional<QDate> &date)
{
    m_end = date;
    showDates();
}

void SalaryConfigDialog::showDates()
{
    m_startRow->setSubtitle(formatDate(std::optional<QDate>(m_start)));
    m_endRow->setSubtitle(m_end ? formatDate(m_end) : QStringLiteral("Sem fim definido"));
    m_endButton->setIconName(m_end ? QStringLiteral("clear") : QStringLiteral("calendar_today"));
    m_endButton->setToolTip(m_end ? QStringLiteral("Remover fim") : QStringLiteral("Escolher fim"));
}

void SalaryConfigDialog::showBenefits()
{
    // Calling takeAt(0) until it returns null empties the layout. Deleting each row widget also
    // deletes its remove button.
    while (QLayoutItem *item = m_benefitRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_benefits.size(); ++i) {
        auto *row = new ListRow(m_benefits.at(i).first, formatMoney(m_benefits.at(i).second));
        row->setDense(true);
        auto *remove = new IconButton(QStringLiteral("delete"));
        remove->setToolTip(QStringLiteral("Remover benefício"));
        row->setTrailingWidget(remove);
        // Each button captures its index when the rows are built. Because every change rebuilds
        // all the rows, the indices stay aligned with m_benefits; the bounds check only skips an
        // index that is already past the end.
        connect(remove, &IconButton::clicked, this, [this, i] {
            if (i < m_benefits.size())
                m_benefits.removeAt(i);
            showBenefits();
        });
        m_benefitRows->addWidget(row);
    }
}

QCoro::Task<void> SalaryConfigDialog::pickStart()
{
    // The dialog may be destroyed while the picker is open, so the result is applied only if it
    // still exists.
    QPointer<SalaryConfigDialog> self(this);
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, m_start, firstPickable(), lastPickable());
    if (self && picked)
        setStartDate(*picked);
}

QCoro::Task<void> SalaryConfigDialog::pickEnd()
{
    QPointer<SalaryConfigDialog> self(this);
    // The picker opens on the current end date, or on today when no end is set.
    const QDate initial = m_end.value_or(QDate::currentDate());
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, initial, firstPickable(), lastPickable());
    if (self && picked)
        setEndDate(*picked);
}

SalaryConfigInput SalaryConfigDialog::input() const
{
    SalaryConfigInput input;
    input.employeeId = m_employeeId;
    input.baseSalary = m_base->value().value_or(0);
    input.startDate = m_start;
    input.endDate = m_end;
    // create() runs refusal() on this same text first, so by the time it is read here it parses to
    // a day from 1 to 28.
    input.closingDay = m_closingDay->text().trimmed().toInt();
    input.benefits = m_benefits;
    return input;
}

QCoro::Task<void> SalaryConfigDialog::create()
{
    if (const std::optional<QString> reason
        = refusal(m_base->value().value_or(0), m_closingDay->text())) {
        m_error->showMessage(*reason, true);
        co_return;
    }
    QPointer<SalaryConfigDialog> self(this);
    const SalaryConfigInput values = input();
    // Built apart: GCC 12 destroys a capturing lambda made inside a co_await twice.
    const FormAction::Work work = [this, values] {
        return createWork(values);
    };
    const FormAction::Outcome outcome = co_await m_action->run(work);
    // On any outcome other than Succeeded the dialog stays open.
    if (self && outcome == FormAction::Outcome::Succeeded)
        done(true);
}

QCoro::Task<void> SalaryConfigDialog::createWork(SalaryConfigInput input)
{
    // The local copy keeps the repository alive across the co_await.
    const std::shared_ptr<EmployeesRepository> repository = m_repository;
    co_await repository->createSalaryConfig(input);
}
