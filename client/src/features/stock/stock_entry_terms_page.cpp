/*
 * Turns a stock entry into payables. It shows the product and total, lets the user choose a
 * frequency and then a term option, a first due date or a list of custom dates, and previews the
 * installments. The state lives in m_frequency, m_optionIndex, m_firstDueDate and m_customDates.
 * Each setter calls refresh, which discards and rebuilds every term widget from that state. save
 * derives the day offsets and the first due date through payment_terms, submits the entry with
 * those terms through FormAction, and finishes with true on success. The entry form reads that
 * result as its saved flag.
 */
#include "features/stock/stock_entry_terms_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/card.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/radio_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int formMaxWidth = 520;

// Short day/month label for installment rows; the fifth of March reads "05/03".
QString dayMonth(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM"));
}

QLabel *heading(const QString &text, QWidget *parent)
{
    return makeTextLabel(text, TextStyle::TitleSmall, QColor(AppColors::onSurface), {}, parent);
}

QLabel *helpText(const QString &text, QWidget *parent)
{
    return makeTextLabel(text, TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant),
                         LabelFlag::WordWrap, parent);
}

// A card with a title line over a supporting line.
Card *noticeCard(const QString &title, const QString &text, QWidget *parent)
{
    auto *card = new Card(Card::Variant::Outlined, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    column->addWidget(
        makeTextLabel(title, TextStyle::TitleMedium, QColor(AppColors::onSurface), {}, card));
    column->addWidget(helpText(text, card));
    return card;
}

// Ranges of the date pickers: five years either side of today.
QDate earliestDue()
{
    // Both bounds fall on 1 January. For a current year Y, picking runs from 1 January of Y−5 to 1
    // January of Y+5.
    return QDate(QDate::currentDate().year() - 5, 1, 1);
}

QDate latestDue()
{
    return QDate(QDate::currentDate().year() + 5, 1, 1);
}

} // namespace

StockEntryTermsPage::StockEntryTermsPage(StockEntryInput entry, QString productName,
                                         QWidget *parent)
    : Page(parent)
    , m_entry(std::move(entry))
    , m_productName(std::move(productName))
    , m_optionIndex(payment_terms::defaultOptionIndex(PaymentFrequency::Weekly))
    , m_firstDueDate(QDate::currentDate())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Prazo de faturamento"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(16, 16, 16, 24);
    auto *form = new QWidget(holder);
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_error = new StatusMessage(AppColors::onSurfaceVariant, form);
    column->addWidget(m_error);

    // Shown in the summary card; for example, 4 units at 2.50 give a total of 10.00.
    const double total = m_entry.quantity * m_entry.unitCost;
    column->addWidget(noticeCard(
        m_productName,
        QStringLiteral("%1 un • Total: %2").arg(formatQty(m_entry.quantity), formatMoney(total)),
        form));

    m_frequencyField = new DropdownField(QStringLiteral("Frequência"), form);
    const QList<PaymentFrequency> frequencies = payment_terms::frequencies();
    // Each item stores its enum value as an int, which the activated handler turns back into a
    // PaymentFrequency.
    for (const PaymentFrequency frequency : frequencies)
        m_frequencyField->addItem(payment_terms::frequencyLabel(frequency),
                                  static_cast<int>(frequency));
    // Preselects the current frequency by its position in the same list the items were added from.
    m_frequencyField->setCurrentIndex(int(frequencies.indexOf(m_frequency)));
    connect(m_frequencyField, &DropdownField::activated, this, [this](int index) {
        setFrequency(static_cast<PaymentFrequency>(m_frequencyField->itemData(index).toInt()));
    });
    column->addWidget(m_frequencyField);

    // Container that refresh empties and refills with the section for the current frequency.
    m_terms = new QWidget(form);
    m_termsLayout = new QVBoxLayout(m_terms);
    m_termsLayout->setContentsMargins(0, 0, 0, 0);
    m_termsLayout->setSpacing(12);
    column->addWidget(m_terms);

    m_save = new MaterialButton(MaterialButton::Variant::Filled,
                                QStringLiteral("Criar entrada e contas"), form);
    column->addWidget(m_save);
    column->addStretch(1);
    holderLayout->addWidget(form, 1, Qt::AlignTop);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->addControls({m_frequencyField});
    m_action->setCheck([this] {
        // Only the custom mode can fail here: it needs at least one date, since the first custom
        // date is where the first payable falls.
        if (m_frequency == PaymentFrequency::Custom && m_customDates.isEmpty()) {
            m_error->showMessage(
                QStringLiteral("Adicione ao menos uma data no modo Personalizado."), true);
            return false;
        }
        return true;
    });
    // The term rows are rebuilt on every change, so they follow the cycle themselves.
    connect(m_action, &FormAction::busyChanged, this, [this](bool busy) {
        for (QWidget *control : std::as_const(m_locked))
            control->setEnabled(!busy);
    });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    // Builds the first set of term widgets for the starting state.
    refresh();
}

void StockEntryTermsPage::setFrequency(PaymentFrequency frequency)
{
    m_frequency = frequency;
    // The old index may not exist in the new frequency's option list, so it is reset to that
    // frequency's default.
    m_optionIndex = payment_terms::defaultOptionIndex(frequency);
    // Keeps the dropdown in step when the frequency is set in code rather than by the user.
    m_frequencyField->setCurrentIndex(m_frequencyField->findData(static_cast<int>(frequency)));
    refresh();
}

void StockEntryTermsPage::setOptionIndex(int index)
{
    // An index outside the current frequency's options is ignored and nothing is rebuilt.
    if (index < 0 || index >= payment_terms::options(m_frequency).size())
        return;
    m_optionIndex = index;
    refresh();
}

void StockEntryTermsPage::setFirstDueDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_firstDueDate = date;
    refresh();
}

void StockEntryTermsPage::addCustomDate(const QDate &date)
{
    // Invalid and repeated dates are ignored, and the merged list is passed through
    // distinctSortedDates before rebuilding.
    if (!date.isValid() || m_customDates.contains(date))
        return;
    m_customDates = payment_terms::distinctSortedDates(m_customDates + QList<QDate>{date});
    refresh();
}

void StockEntryTermsPage::removeCustomDate(const QDate &date)
{
    m_customDates.removeAll(date);
    refresh();
}

QCoro::Task<void> StockEntryTermsPage::pickFirstDueDate()
{
    QPointer<StockEntryTermsPage> self(this);
    const QDate initial = m_firstDueDate;
    const QDate first = earliestDue();
    const QDate last = latestDue();
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, initial, first, last);
    // The page may close while the dialog is open; the date is applied only if the page still
    // exists and a date came back.
    if (self && picked)
        setFirstDueDate(*picked);
}

QCoro::Task<void> StockEntryTermsPage::pickCustomDate()
{
    QPointer<StockEntryTermsPage> self(this);
    // Opens on the last date in the custom list, or on today when it is empty.
    const QDate initial = m_customDates.isEmpty() ? QDate::currentDate() : m_customDates.last();
    const QDate first = earliestDue();
    const QDate last = latestDue();
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, initial, first, last);
    if (self && picked)
        addCustomDate(*picked);
}

QCoro::Task<void> StockEntryTermsPage::save()
{
    PayableTerms terms;
    // Offsets and first date are derived from the state at the moment of the press, the same calls
    // buildInstallments uses for its preview.
    terms.installmentDays = payment_terms::offsets(m_frequency, m_optionIndex, m_customDates);
    terms.firstDueDate
        = payment_terms::firstDueDateUsed(m_frequency, m_firstDueDate, m_customDates);
    // The work captures copies of the entry and terms, not this.
    FormAction::Work work = [entry = m_entry, terms] {
        return create(entry, terms);
    };
    QPointer<StockEntryTermsPage> self(this);
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}

// Static, so creating the entry never depends on the page still existing.
QCoro::Task<void> StockEntryTermsPage::create(StockEntryInput entry, PayableTerms terms)
{
    const StockRepository repository;
    co_await repository.createEntry(std::move(entry), std::move(terms));
}

void StockEntryTermsPage::lockWhileSaving(QWidget *control)
{
    // A widget built while a save is running starts disabled, then follows busyChanged like the
    // rest.
    control->setEnabled(!m_action->isBusy());
    m_locked.append(control);
}

void StockEntryTermsPage::refresh()
{
    // Cleared before the widgets below are deleted, so busyChanged never reaches a deleted widget.
    m_locked.clear();
    // Each item is taken out, its widget deleted and the item freed, until the layout is empty.
    while (QLayoutItem *item = m_termsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    switch (m_frequency) {
    case PaymentFrequency::AtOnce:
        m_termsLayout->addWidget(buildAtOnce(m_terms));
        break;
    case PaymentFrequency::Custom:
        m_termsLayout->addWidget(buildCustom(m_terms));
        break;
    case PaymentFrequency::Weekly:
    case PaymentFrequency::Fortnightly:
    case PaymentFrequency::Monthly:
        m_termsLayout->addWidget(buildOptions(m_terms));
        break;
    }
    // The custom mode has no separate first due date row; its dates come from the list.
    if (m_frequency != PaymentFrequency::Custom)
        m_termsLayout->addWidget(buildFirstDueDate(m_terms));
    // The installment preview is rebuilt on every change, whatever the frequency.
    m_termsLayout->addWidget(buildInstallments(m_terms));
}

QWidget *StockEntryTermsPage::buildOptions(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(heading(QStringLiteral("Prazo"), section));
    // Buttons get their option index as id, so idClicked hands the index straight to
    // setOptionIndex.
    auto *group = new QButtonGroup(section);
    const QStringList options = payment_terms::options(m_frequency);
    for (int index = 0; index < options.size(); ++index) {
        const QString &option = options.at(index);
        const int count = payment_terms::installmentCount(option);
        // The radio leads the row and the count sits under the term, as a two-line choice.
        auto *row = new QWidget(section);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        // The radio has no visible text; its accessible name carries the option, and the labels
        // beside it show the option and count.
        auto *radio = new RadioButton(QString(), row);
        radio->setAccessibleName(option);
        radio->setChecked(index == m_optionIndex);
        group->addButton(radio, index);
        line->addWidget(radio, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(
            makeTextLabel(option, TextStyle::BodyLarge, QColor(AppColors::onSurface), {}, row));
        texts->addWidget(makeTextLabel(QStringLiteral("%1 conta(s)").arg(count),
                                       TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant),
                                       {}, row));
        line->addLayout(texts, 1);
        column->addWidget(row);
        // Each radio is registered so it is disabled while saving.
        lockWhileSaving(radio);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int index) {
        // Rebuilding deletes the group that is emitting: let it return first.
        QMetaObject::invokeMethod(
            this, [this, index] { setOptionIndex(index); }, Qt::QueuedConnection);
    });
    return section;
}

QWidget *StockEntryTermsPage::buildAtOnce(QWidget *parent)
{
    // The at-once card names one payable on the first due date.
    return noticeCard(QStringLiteral("Pagamento à vista"),
                      QStringLiteral("1 conta em %1").arg(formatDate(m_firstDueDate)), parent);
}

QWidget *StockEntryTermsPage::buildCustom(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Datas das faturas"), section));
    column->addWidget(helpText(QStringLiteral("Escolha os dias de pagamento no calendário. A 1ª "
                                              "conta fica na primeira data selecionada."),
                               section));
    if (m_customDates.isEmpty()) {
        column->addWidget(noticeCard(QStringLiteral("Nenhuma data selecionada"),
                                     QStringLiteral("Toque em \"Adicionar data\"."), section));
    } else {
        auto *chips = new QWidget(section);
        auto *flow = new FlowLayout(chips, 8);
        for (const QDate &date : std::as_const(m_customDates)) {
            auto *chip = new Chip(formatDate(date), Chip::Kind::Assist, chips);
            chip->setIconName(QStringLiteral("cancel"));
            chip->setToolTip(QStringLiteral("Remover data"));
            // Queued for the same reason as the radio group: refresh deletes the chip that was
            // clicked.
            connect(chip, &Chip::clicked, this, [this, date] {
                QMetaObject::invokeMethod(
                    this, [this, date] { removeCustomDate(date); }, Qt::QueuedConnection);
            });
            flow->addWidget(chip);
            lockWhileSaving(chip);
        }
        column->addWidget(chips);
    }
    auto *add = new MaterialButton(MaterialButton::Variant::Outlined,
                                   QStringLiteral("Adicionar data"), section);
    add->setIconName(QStringLiteral("add"));
    // The returned task is not kept; pickCustomDate checks that the page still exists itself.
    connect(add, &MaterialButton::clicked, this, [this] { pickCustomDate(); });
    column->addWidget(add, 0, Qt::AlignLeft);
    lockWhileSaving(add);
    return section;
}

QWidget *StockEntryTermsPage::buildFirstDueDate(QWidget *parent)
{
    auto *row
        = new ListRow(QStringLiteral("Data da 1ª fatura"), formatDate(m_firstDueDate), parent);
    row->setLeadingIconName(QStringLiteral("event"));
    // A click opens the date picker, bounded by earliestDue and latestDue.
    row->setClickable(true);
    connect(row, &ListRow::clicked, this, [this] { pickFirstDueDate(); });
    lockWhileSaving(row);
    return row;
}

QWidget *StockEntryTermsPage::buildInstallments(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(heading(QStringLiteral("Parcelas"), section));
    // Uses the same first date and offsets as save, so the preview matches what is submitted.
    const QDate first = payment_terms::firstDueDateUsed(m_frequency, m_firstDueDate, m_customDates);
    const QList<Installment> installments = payment_terms::installments(
        first, payment_terms::offsets(m_frequency, m_optionIndex, m_customDates), m_entry.quantity,
        m_entry.unitCost);
    const QString quantity = payment_terms::quantityText(m_entry.quantity);
    // The title and subtitle lists are rebuilt along with the rows, so they always mirror what is
    // on screen.
    m_installmentTitles.clear();
    m_installmentSubtitles.clear();
    for (const Installment &installment : installments) {
        const QString day = dayMonth(installment.dueDate);
        const QString title = QStringLiteral("%1 — %2").arg(day, formatMoney(installment.amount));
        // The subtitle reads the quantity text, the product name and the day.
        const QString subtitle = QStringLiteral("%1 %2 %3").arg(quantity, m_productName, day);
        // These rows are informational and not clickable, so they are not registered for locking.
        auto *row = new ListRow(title, subtitle, section);
        row->setLeadingIconName(QStringLiteral("receipt_long"));
        column->addWidget(row);
        m_installmentTitles.append(title);
        m_installmentSubtitles.append(subtitle);
    }
    return section;
}
