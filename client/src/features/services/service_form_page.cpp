/*
 * Builds and runs the form that creates or edits one service. The constructor lays out the fields,
 * fills them from the given service when editing, and hands the controls, the save button, the
 * status line and check to a FormAction that runs the submit. Saving builds a ServiceInput from
 * the trimmed fields, then either creates the service or updates it and possibly changes its
 * status, and finishes the page with true on success. When editing, the totals load in the
 * background right after construction and fill a card and a profit line once read. The unit profit
 * label follows every change of the two prices.
 */
#include "features/services/service_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/services/data/services_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/card.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/photo_field.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString placeholder = QStringLiteral("assets/placeholders/placeholder_servico.png");

// Negative values are drawn in the error color; zero and positive values use the muted one.
QColor profitColor(double value)
{
    return QColor(value < 0 ? AppColors::error : AppColors::onSurfaceVariant);
}

// One figure of the totals card: the value over its caption.
QLabel *addFigure(QHBoxLayout *row, const QString &caption)
{
    // The value label starts empty; showTotals fills it once the totals arrive.
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel *value
        = makeTextLabel(QString(), TextStyle::TitleLarge, AppColors::onSurface, LabelFlag::Centred);
    column->addWidget(value);
    column->addWidget(makeTextLabel(caption, TextStyle::LabelMedium, AppColors::onSurfaceVariant,
                                    LabelFlag::Centred));
    // A stretch of 1 on each column gives the three figures equal widths.
    row->addLayout(column, 1);
    return value;
}

} // namespace

ServiceFormPage::ServiceFormPage(SessionProvider &sessions, std::optional<Service> service,
                                 std::shared_ptr<ServicesRepository> repository,
                                 PhotoPicker *picker, QWidget *parent)
    : Page(parent)
    , m_sessions(sessions)
    , m_service(std::move(service))
    , m_repository(repository ? std::move(repository) : std::make_shared<ServicesRepository>())
{
    const bool editing = m_service.has_value();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar
        = new AppBar(editing ? QStringLiteral("Serviço") : QStringLiteral("Novo serviço"), this);
    m_save = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Salvar"));
    m_appBar->addActionWidget(m_save);
    layout->addWidget(m_appBar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(16, 16, 16, 24);
    form->setSpacing(12);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Without a session context the photo field gets an empty organization id.
    const QString organizationId
        = m_sessions.context() ? m_sessions.context()->organizationId() : QString();
    // Without a given picker, the shared default picker is used.
    m_photo = new PhotoField(organizationId, QStringLiteral("services"), QStringLiteral("Foto"),
                             placeholder, 128, picker ? *picker : DefaultPhotoPicker::shared());
    form->addWidget(m_photo, 0, Qt::AlignHCenter);

    m_name = new TextField(QStringLiteral("Nome *"));
    form->addWidget(m_name);
    m_document = new TextField(QStringLiteral("CPF/CNPJ"));
    m_document->setHelperText(QStringLiteral("Somente números"));
    m_document->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    form->addWidget(m_document);

    auto *prices = new QHBoxLayout;
    prices->setSpacing(12);
    m_cost = new MoneyMaskInput;
    m_cost->setLabelText(QStringLiteral("Custo"));
    prices->addWidget(m_cost, 1);
    m_price = new MoneyMaskInput;
    m_price->setLabelText(QStringLiteral("Preço de venda"));
    prices->addWidget(m_price, 1);
    form->addLayout(prices);

    m_unitProfit = makeTextLabel(QString(), TextStyle::BodyLarge, AppColors::onSurfaceVariant);
    form->addWidget(m_unitProfit);
    m_totalProfit = makeTextLabel(QString(), TextStyle::BodyLarge, AppColors::onSurfaceVariant);
    // Hidden until showTotals has a figure for it, which happens only when editing and the totals
    // read succeeds.
    m_totalProfit->hide();
    form->addWidget(m_totalProfit);

    m_notes = new TextField(QStringLiteral("Observações"));
    form->addWidget(m_notes);

    // The switch and the totals section exist only when editing. For a new service m_active,
    // m_totalsProgress, m_totalsCard and the three figure labels stay null, so code that touches
    // them must run only when editing.
    if (editing) {
        m_active = new MaterialSwitch(QStringLiteral("Ativo"));
        m_active->setChecked(m_service->isActive());
        form->addWidget(m_active);
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        fillBackground(divider, QColor(AppColors::outlineVariant));
        form->addWidget(divider);
        form->addWidget(
            makeTextLabel(QStringLiteral("Totais"), TextStyle::TitleMedium, AppColors::onSurface));
        m_totalsProgress = new CircularProgress;
        m_totalsProgress->setDiameter(32);
        form->addWidget(m_totalsProgress, 0, Qt::AlignHCenter);
        auto *card = new Card(Card::Variant::Filled);
        auto *figures = new QHBoxLayout(card);
        figures->setContentsMargins(16, 16, 16, 16);
        m_sales = addFigure(figures, QStringLiteral("Vendas"));
        m_revenue = addFigure(figures, QStringLiteral("Receita"));
        m_profit = addFigure(figures, QStringLiteral("Lucro"));
        m_totalsCard = card;
        // The card stays hidden until totals arrive; after a failed read it is never shown.
        m_totalsCard->hide();
        form->addWidget(m_totalsCard);
    }

    m_status = new StatusMessage(AppColors::onSurfaceVariant);
    form->addWidget(m_status);
    form->addStretch(1);

    if (editing) {
        m_name->setText(m_service->name);
        m_document->setText(m_service->document.value_or(QString()));
        m_notes->setText(m_service->notes.value_or(QString()));
        // m_photoPath holds the path that will be saved. It starts from the stored one and is
        // replaced by each photoPathChanged.
        m_photoPath = m_service->photoPath;
        m_photo->setPhotoPath(m_photoPath);
    }
    m_cost->setValue(editing ? m_service->costPrice : 0.0);
    m_price->setValue(editing ? m_service->salePrice : 0.0);
    // The valueChanged connections are only made below, so the label is filled once here for the
    // initial prices.
    updateUnitProfit();

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_status);
    m_action->addControls({m_photo, m_name, m_document, m_cost, m_price, m_notes});
    // The switch is null for a new service, so it is added only when present.
    if (m_active)
        m_action->addControls({m_active});
    // check rejects an empty name, or a sale price of zero or less, and writes the reason to the
    // status line.
    m_action->setCheck([this] { return check(); });

    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    connect(m_cost, &MoneyMaskInput::valueChanged, this, &ServiceFormPage::updateUnitProfit);
    connect(m_price, &MoneyMaskInput::valueChanged, this, &ServiceFormPage::updateUnitProfit);
    connect(m_photo, &PhotoField::photoPathChanged, this,
            [this](const std::optional<QString> &path) {
                m_photoPath = path;
                m_photo->setPhotoPath(path);
            });

    // The returned task is not awaited; the read goes on after the constructor returns.
    if (editing)
        loadTotals();
}

ServiceFormPage::~ServiceFormPage() = default;

bool ServiceFormPage::isSaving() const
{
    return m_action->isBusy();
}

void ServiceFormPage::updateUnitProfit()
{
    // An empty field counts as zero: a cost of 30.00 with no price gives -30.00, shown in the
    // error color.
    const double profit = m_price->value().value_or(0) - m_cost->value().value_or(0);
    m_unitProfit->setText(QStringLiteral("Lucro unitário: %1").arg(formatMoney(profit)));
    setTextColor(m_unitProfit, profitColor(profit));
}

bool ServiceFormPage::check()
{
    if (m_name->text().trimmed().isEmpty()) {
        m_status->showMessage(QStringLiteral("Informe o nome do serviço."), true);
        return false;
    }
    // value_or(0) makes an empty price fail the same way as a zero price.
    if (m_price->value().value_or(0) <= 0) {
        m_status->showMessage(QStringLiteral("Informe o preço de venda."), true);
        return false;
    }
    return true;
}

QCoro::Task<void> ServiceFormPage::save()
{
    // The page can be destroyed while the submit is awaited; the guard keeps finish from running
    // on a deleted page.
    QPointer<ServiceFormPage> self(this);
    ServiceInput input;
    input.name = m_name->text().trimmed();
    input.salePrice = m_price->value().value_or(0);
    input.costPrice = m_cost->value().value_or(0);
    input.document = trimmedOrNone(m_document->text());
    input.notes = trimmedOrNone(m_notes->text());
    input.photoPath = m_photoPath;
    const FormAction::Outcome outcome
        = co_await m_action->submit([this, input] { return saveWork(input); });
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}

QCoro::Task<void> ServiceFormPage::saveWork(ServiceInput input)
{
    const std::shared_ptr<ServicesRepository> repository = m_repository;
    // A new service is only created. There is no switch for it, so no setStatus follows.
    if (!m_service) {
        co_await repository->create(input);
        co_return;
    }
    const QString id = m_service->id;
    // m_service is not changed after saving, so the switch is compared against the status the page
    // opened with.
    const bool wasActive = m_service->isActive();
    const bool active = m_active->isChecked();
    co_await repository->update(id, input);
    // setStatus runs only when the switch changed, and only after update returned; an exception
    // from update skips it.
    if (active != wasActive)
        co_await repository->setStatus(id, active ? QStringLiteral("active")
                                                  : QStringLiteral("inactive"));
}

QCoro::Task<void> ServiceFormPage::loadTotals()
{
    QPointer<ServiceFormPage> self(this);
    // The repository and id are copied to locals, so the code after the await does not need the
    // page's members to read them.
    const std::shared_ptr<ServicesRepository> repository = m_repository;
    const QString id = m_service->id;
    m_totalsProgress->show();
    std::optional<ServiceTotals> totals;
    try {
        totals = co_await repository->totals(id);
    } catch (...) {
        // The figures are extra: without them the form still edits the service.
    }
    // If the page was destroyed during the read, nothing else is touched and totalsSettled is not
    // emitted.
    if (!self)
        co_return;
    // On failure the spinner hides and the card stays hidden, but totalsSettled still fires.
    m_totalsProgress->hide();
    if (totals)
        showTotals(*totals);
    emit totalsSettled();
}

void ServiceFormPage::showTotals(const ServiceTotals &totals)
{
    m_sales->setText(QString::number(totals.totalSales));
    m_revenue->setText(formatMoney(totals.totalRevenue));
    m_profit->setText(formatMoney(totals.totalProfit));
    // When the profit is not negative, the card uses onSurface, unlike profitColor's muted color.
    setTextColor(m_profit,
                 QColor(totals.totalProfit < 0 ? AppColors::error : AppColors::onSurface));
    m_totalsCard->show();
    m_totalProfit->setText(QStringLiteral("Lucro total: %1").arg(formatMoney(totals.totalProfit)));
    setTextColor(m_totalProfit, profitColor(totals.totalProfit));
    m_totalProfit->show();
}
