/*
 * Builds a customer's profile page: a header with the photo, the name and the non-blank contact
 * lines, a totals card, and a sales history that day chips or a picked period filter and a
 * dropdown sorts. The constructor lays out the widgets and queues reload, which starts loadTotals
 * and loadHistory side by side. Each load coroutine shows its own spinner, awaits the repository,
 * then fills its part or shows the shared error line, and emits its settled signal. The filter
 * lives in m_query: chooseDays, choosePeriod and chooseOrder change it and reload only the
 * history, and the first two also resync the chips through updateChips.
 */
#include "features/customers/customer_profile_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/customers/customer_form_page.h"
#include "shared/errors/map_error.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/asset_names.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/card.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"
#include "shared/widgets/user_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The day-count chips in chip order, so a chip's index equals its position here and updateChips
// can turn a day count back into an index with indexOf.
const QList<int> dayChoices{7, 30, 90};
// Index of the "Período" chip, which is added right after the three day chips and so equals
// dayChoices.size().
constexpr int periodChip = 3;
constexpr int avatarRadius = 36;

// Spinner used for both the totals and the history loads; each load shows and hides its own.
CircularProgress *smallProgress()
{
    auto *progress = new CircularProgress;
    progress->setDiameter(32);
    return progress;
}

// One figure of the totals card: the value over its caption.
QLabel *addFigure(QHBoxLayout *row, const QString &caption)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    // Starts empty; showTotals fills in the text once the totals arrive.
    QLabel *value
        = makeTextLabel(QString(), TextStyle::TitleLarge, AppColors::onSurface, LabelFlag::Centred);
    column->addWidget(value);
    column->addWidget(makeTextLabel(caption, TextStyle::LabelMedium, AppColors::onSurfaceVariant,
                                    LabelFlag::Centred));
    // Stretch factor 1 on each column, so the two figures share the card width equally.
    row->addLayout(column, 1);
    return value;
}

} // namespace

// Without a repository a new CustomersRepository is made. The picker is kept as given, possibly
// null, and is only passed on to the form page.
CustomerProfilePage::CustomerProfilePage(SessionProvider &session, Customer customer,
                                         std::shared_ptr<CustomersRepository> repository,
                                         PhotoPicker *picker, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_customer(std::move(customer))
    , m_repository(repository ? std::move(repository) : std::make_shared<CustomersRepository>())
    , m_picker(picker)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *appBar = new AppBar(m_customer.name, this);
    // The Editar action exists only with the register_sales permission; otherwise m_edit stays
    // null.
    if (m_session.hasPermission(QStringLiteral("register_sales"))) {
        m_edit = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Editar"));
        m_edit->setIconName(QStringLiteral("edit"));
        appBar->addActionWidget(m_edit);
        connect(m_edit, &MaterialButton::clicked, this, [this] { edit(); });
    }
    layout->addWidget(appBar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    scroll->setWidget(content);
    // Both the viewport and the content are left unfilled, so the page background shows through
    // the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // One error line shared by both loads: showFailure shows it and reload hides it again.
    m_error
        = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::error, LabelFlag::WordWrap);
    m_error->hide();
    column->addWidget(m_error);

    // The header: the picture beside the name and the contact lines.
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new UserAvatar(m_customer.photoPath, avatarRadius, QStringLiteral("person"),
                                     AssetNames::customerPlaceholder),
                      0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(makeTextLabel(m_customer.name, TextStyle::TitleLarge, AppColors::onSurface,
                                   LabelFlag::WordWrap));
    for (const std::optional<QString> &line :
         {m_customer.document, m_customer.phone, m_customer.email, m_customer.address}) {
        // Absent or blank contact fields get no line; a phone of "  " is skipped.
        if (line && !line->trimmed().isEmpty())
            lines->addWidget(makeTextLabel(*line, TextStyle::BodyMedium,
                                           AppColors::onSurfaceVariant, LabelFlag::WordWrap));
    }
    if (!m_customer.isActive())
        lines->addWidget(
            makeTextLabel(QStringLiteral("Inativo"), TextStyle::BodyMedium, AppColors::error));
    header->addLayout(lines, 1);
    column->addLayout(header);

    // The spinner sits above the card, and the card stays hidden until loadTotals succeeds.
    m_totalsProgress = smallProgress();
    column->addWidget(m_totalsProgress, 0, Qt::AlignHCenter);
    auto *card = new Card(Card::Variant::Filled);
    auto *figures = new QHBoxLayout(card);
    figures->setContentsMargins(16, 16, 16, 16);
    m_salesFigure = addFigure(figures, QStringLiteral("Vendas"));
    m_valueFigure = addFigure(figures, QStringLiteral("Valor total"));
    m_totalsCard = card;
    m_totalsCard->hide();
    column->addWidget(m_totalsCard);

    column->addWidget(makeTextLabel(QStringLiteral("Histórico de vendas"), TextStyle::TitleMedium,
                                    AppColors::onSurface));
    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_dayChips = new ChipRow;
    for (int days : dayChoices)
        m_dayChips->addChip(QStringLiteral("%1 dias").arg(days));
    m_dayChips->addChip(QStringLiteral("Período"))->setIconName(QStringLiteral("calendar_today"));
    filters->addWidget(m_dayChips, 1);
    m_order = new DropdownField(QStringLiteral("Ordenar"));
    // Each item's data is an order code, which chooseOrder stores in m_query.order.
    m_order->addItem(QStringLiteral("Mais recentes"), QStringLiteral("date_desc"));
    m_order->addItem(QStringLiteral("Mais antigas"), QStringLiteral("date_asc"));
    m_order->addItem(QStringLiteral("Maior valor"), QStringLiteral("total_desc"));
    m_order->addItem(QStringLiteral("Menor valor"), QStringLiteral("total_asc"));
    // The dropdown starts on the first item, but m_query.order is only set once an item is
    // activated.
    m_order->setCurrentIndex(0);
    m_order->setFixedWidth(180);
    filters->addWidget(m_order, 0, Qt::AlignTop);
    column->addLayout(filters);

    m_historyProgress = smallProgress();
    column->addWidget(m_historyProgress, 0, Qt::AlignHCenter);
    m_historyEmpty
        = makeTextLabel(QStringLiteral("Nenhuma venda no período."), TextStyle::BodyMedium,
                        AppColors::onSurfaceVariant, LabelFlag::Centred);
    m_historyEmpty->hide();
    column->addWidget(m_historyEmpty);
    // Holds one ListRow per sale; showHistory empties it and fills it again.
    m_historyRows = new QVBoxLayout;
    m_historyRows->setSpacing(0);
    column->addLayout(m_historyRows);
    column->addStretch(1);

    // Sets the first chip selection from m_query before any click handler is connected.
    updateChips();
    // Clicks, not selection changes: updateChips puts the selection back where the filter is, and
    // the period chip opens the picker again even while it is selected.
    for (int i = 0; i < dayChoices.size(); ++i)
        connect(m_dayChips->chip(i), &Chip::clicked, this,
                [this, i] { chooseDays(dayChoices.at(i)); });
    // The period chip opens the date-range picker rather than changing the filter directly.
    connect(m_dayChips->chip(periodChip), &Chip::clicked, this, [this] { pickPeriod(); });
    connect(m_order, &DropdownField::activated, this,
            [this] { chooseOrder(m_order->currentData().toString()); });
    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { reload(); });

    // Queued, so both loads start after the constructor has returned and control is back in the
    // event loop, by which time the page's creator can be connected to the settled signals.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

CustomerProfilePage::~CustomerProfilePage() = default;

// An absent or empty payment code becomes "Sem forma de pagamento"; any other code is shown
// unchanged.
QString CustomerProfilePage::paymentText(const CustomerSaleEntry &entry)
{
    const QString code = entry.paymentMethod.value_or(QString());
    return code.isEmpty() ? QStringLiteral("Sem forma de pagamento") : code;
}

// The old error is hidden first; the two loads run concurrently, and either one shows it again if
// it fails.
void CustomerProfilePage::reload()
{
    m_error->hide();
    loadTotals();
    loadHistory();
}

QCoro::Task<void> CustomerProfilePage::loadTotals()
{
    // self tells whether the page was destroyed during the await. The repository and id are copied
    // into locals so that the code around the await does not read members.
    QPointer<CustomerProfilePage> self(this);
    const std::shared_ptr<CustomersRepository> repository = m_repository;
    const QString id = m_customer.id;
    m_loadingTotals = true;
    m_totalsProgress->show();
    m_totalsCard->hide();
    std::optional<CustomerTotals> totals;
    QString failure;
    try {
        // A throw is turned into a message, and totals stays empty, which selects the failure
        // branch below.
        totals = co_await repository->customerTotals(id);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    // If the page was deleted during the request, nothing is touched and totalsSettled is not
    // emitted.
    if (!self)
        co_return;
    m_loadingTotals = false;
    m_totalsProgress->hide();
    if (totals) {
        m_totals = totals;
        showTotals();
    } else {
        // On failure m_totals keeps any earlier value, but the card stays hidden.
        showFailure(failure);
    }
    emit totalsSettled();
}

QCoro::Task<void> CustomerProfilePage::loadHistory()
{
    QPointer<CustomerProfilePage> self(this);
    const std::shared_ptr<CustomersRepository> repository = m_repository;
    const QString id = m_customer.id;
    // The query is copied now, so filter changes made during the request do not alter it.
    const CustomerHistoryQuery query = m_query;
    // Whichever filter was chosen last is the one shown.
    const quint64 generation = ++m_historyGeneration;
    m_loadingHistory = true;
    m_historyProgress->show();
    m_historyEmpty->hide();
    std::optional<QList<CustomerSaleEntry>> history;
    QString failure;
    try {
        history = co_await repository->customerSalesHistory(id, query);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    // A dropped answer, whether the page is gone or the answer is stale, emits no historySettled.
    if (!self || generation != m_historyGeneration)
        co_return;
    m_loadingHistory = false;
    m_historyProgress->hide();
    if (history) {
        m_history = *history;
        showHistory();
    } else {
        // The rows already on screen stay; only the error line reports the failure.
        showFailure(failure);
    }
    emit historySettled();
}

void CustomerProfilePage::showFailure(const QString &message)
{
    m_error->setText(message);
    m_error->show();
}

void CustomerProfilePage::showTotals()
{
    m_salesFigure->setText(QString::number(m_totals->totalSales));
    m_valueFigure->setText(formatMoney(m_totals->totalValue));
    m_totalsCard->show();
}

void CustomerProfilePage::showHistory()
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. Each row widget is
    // deleted along with its layout item.
    while (QLayoutItem *item = m_historyRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The "Nenhuma venda" text shows only when the history is empty.
    m_historyEmpty->setVisible(m_history.isEmpty());
    for (const CustomerSaleEntry &entry : std::as_const(m_history)) {
        auto *row = new ListRow(formatDateTime(entry.soldAt), paymentText(entry));
        row->setLeadingIconName(QStringLiteral("receipt_long"));
        row->setTrailingText(formatMoney(entry.total));
        m_historyRows->addWidget(row);
    }
}

void CustomerProfilePage::updateChips()
{
    // The selection changes made here emit no ChipRow signals.
    const QSignalBlocker blocker(m_dayChips);
    Chip *period = m_dayChips->chip(periodChip);
    // A period takes precedence when both dates are set. The chip shows the two formatted dates
    // joined by a dash and is selected.
    if (m_query.start && m_query.end) {
        period->setText(
            QStringLiteral("%1 — %2").arg(formatDate(m_query.start), formatDate(m_query.end)));
        m_dayChips->setCurrentIndex(periodChip);
    } else {
        period->setText(QStringLiteral("Período"));
        // Without a period, the chip for m_query.days is selected, or the chip for 30 when days is
        // unset; days 90 gives index 2. A day count missing from dayChoices gives -1.
        m_dayChips->setCurrentIndex(dayChoices.indexOf(m_query.days.value_or(30)));
    }
}

void CustomerProfilePage::chooseDays(int days)
{
    // Picking a day count clears any period, so updateChips falls back to the day chips.
    m_query.days = days;
    m_query.start.reset();
    m_query.end.reset();
    updateChips();
    loadHistory();
}

void CustomerProfilePage::choosePeriod(QDate start, QDate end)
{
    // m_query.days is left as it was, and updateChips ignores it while both dates are set.
    m_query.start = start;
    m_query.end = end;
    updateChips();
    loadHistory();
}

void CustomerProfilePage::chooseOrder(const QString &order)
{
    // Only the history reloads; the chips are not touched.
    m_query.order = order;
    loadHistory();
}

QCoro::Task<void> CustomerProfilePage::pickPeriod()
{
    QPointer<CustomerProfilePage> self(this);
    // The picker allows dates from January 1st of the year five years before today's up to today.
    const QDate today = QDate::currentDate();
    std::optional<DateRange> current;
    // The current period is filled in beforehand only when both of its ends are set.
    if (m_query.start && m_query.end)
        current = DateRange{*m_query.start, *m_query.end};
    const QDate first(today.year() - 5, 1, 1);
    const std::optional<DateRange> picked
        = co_await DateRangePickerDialog::pick(this, current, first, today);
    if (!self)
        co_return;
    // On a cancel or an invalid range the chips are restored, because clicking the period chip may
    // have selected it while the filter stayed the same.
    if (picked && picked->isValid())
        choosePeriod(picked->start, picked->end);
    else
        updateChips();
}

QCoro::Task<void> CustomerProfilePage::edit()
{
    QPointer<CustomerProfilePage> self(this);
    // Without a navigator, no form opens.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Made apart: GCC 12 mishandles temporaries built inside a co_await.
    auto *form = new CustomerFormPage(m_session, m_customer, m_repository, m_picker);
    // push resolves with the value the form finishes with; saving finishes the form with true.
    const QVariant saved = co_await navigator->push(form);
    // self is checked because the profile may be deleted while the form is open.
    if (self && saved.toBool())
        finish(true);
}
