/*
 * A form page that creates a category with a name and direction, or renames an existing one while
 * keeping its direction fixed. `FormAction` ties the save button, the status line and the controls
 * together, and runs `validate` as its check. `save` builds the work for create or rename and
 * submits it. On success it finishes with `true`, which the caller reads as saved.
 */
#include "features/financial/category_form_page.h"

#include "app/theme/app_colors.h"
#include "features/financial/data/financial_repository.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int formMaxWidth = 520;
// Counted on the trimmed name, matching the "Mínimo 2 letras" message.
constexpr int nameMinimum = 2;
// These indices follow the order in which the segments are added below.
enum TypeSegment { InSegment = 0, OutSegment = 1 };

QCoro::Task<void> createCategory(QString name, QString movementType)
{
    // Each call builds its own repository for that one request.
    const FinancialRepository repository;
    co_await repository.createCategory(std::move(name), std::move(movementType));
}

QCoro::Task<void> renameCategory(QString categoryId, QString name)
{
    const FinancialRepository repository;
    co_await repository.updateCategory(std::move(categoryId), std::move(name));
}

} // namespace

CategoryFormPage::CategoryFormPage(std::optional<FinancialCategory> category, QWidget *parent)
    : Page(parent)
    , m_category(std::move(category))
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_error = new StatusMessage(AppColors::error, form);
    column->addWidget(m_error);

    m_name = new TextField(QStringLiteral("Nome *"), form);
    column->addWidget(m_name);

    m_type = new SegmentedButton(form);
    m_type->addSegment(QStringLiteral("Entrada"), QStringLiteral("arrow_downward"));
    m_type->addSegment(QStringLiteral("Saída"), QStringLiteral("arrow_upward"));
    // A new category starts as an outgoing one.
    m_type->setCurrentIndex(OutSegment);
    column->addWidget(m_type);

    m_save = new MaterialButton(
        MaterialButton::Variant::Filled,
        m_category ? QStringLiteral("Salvar") : QStringLiteral("Criar categoria"), form);
    column->addWidget(m_save);
    column->addStretch(1);

    if (m_category) {
        m_name->setText(m_category->name);
        // A category's direction is fixed once it exists.
        const bool in = m_category->movementType == QLatin1String("in");
        m_type->setCurrentIndex(in ? InSegment : OutSegment);
        // The other direction is disabled, so the segment can only show the category's own
        // direction.
        m_type->setSegmentEnabled(in ? OutSegment : InSegment, false);
    }

    m_frame = FormPageFrame::build(
        this, m_category ? QStringLiteral("Editar categoria") : QStringLiteral("Nova categoria"),
        form);
    m_frame.showForm();

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->addControls({m_name, m_type});
    m_action->setCheck([this] { return validate(); });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    // Enter in the name field submits just like the button.
    connect(m_name, &TextField::returnPressed, this, [this] { save(); });
}

CategoryFormPage::~CategoryFormPage() = default;

QString CategoryFormPage::movementType() const
{
    return m_type->currentIndex() == InSegment ? QStringLiteral("in") : QStringLiteral("out");
}

bool CategoryFormPage::validate()
{
    // Whitespace does not count, so " a " trims to one letter and fails.
    const bool named = m_name->text().trimmed().size() >= nameMinimum;
    m_name->setErrorText(named ? QString() : QStringLiteral("Mínimo 2 letras"));
    return named;
}

QCoro::Task<void> CategoryFormPage::save()
{
    const QString name = m_name->text().trimmed();
    FormAction::Work work;
    // A rename sends only the id and the name; the direction is not sent.
    if (m_category)
        work = [id = m_category->id, name] {
            return renameCategory(id, name);
        };
    else
        work = [name, type = movementType()] {
            return createCategory(name, type);
        };
    QPointer<CategoryFormPage> self(this);
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    // Finishes only on success and only if the page still exists.
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}
