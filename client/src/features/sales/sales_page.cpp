/*
 * Shows the sales list and leads from it to the filter sheet, the sale detail, the new-sale form,
 * the receipt and the customer form. SalesPage holds the current SalesFilter and the loaded sales;
 * load() queries the repository with the filter, fills the list or the error view, and emits
 * loaded(). SalesFilterSheet edits a copy of the filter inside a bottom sheet and hands the result
 * back through ModalOverlay::done(), after which setFilter() reloads. Pushed pages are awaited,
 * and a true result from the detail or the form reloads the list.
 */
#include "features/sales/sales_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/customers/customer_form_page.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/receipt_page.h"
#include "features/sales/sale_detail_page.h"
#include "features/sales/sale_form_page.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/badge.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int badgeTextSize = 9;

// Indexed like the sheet's segments (Todas, Concluídas, Canceladas); the empty code means every
// status.
const QStringList statusCodes{QString(), QStringLiteral("completed"), QStringLiteral("canceled")};

QString dayText(const std::optional<QDate> &day)
{
    return day ? formatDate(day) : QStringLiteral("Selecionar");
}

} // namespace

SalesFilterSheet::SalesFilterSheet(const sale_rows::SalesFilter &filter, QWidget *parent)
    : QWidget(parent)
    , m_filter(filter)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);
    column->addWidget(makeTextLabel(QStringLiteral("Status"), TextStyle::TitleSmall,
                                    QColor(AppColors::onSurface), {}, this));
    m_status = new SegmentedButton(this);
    m_status->addSegment(QStringLiteral("Todas"));
    m_status->addSegment(QStringLiteral("Concluídas"));
    m_status->addSegment(QStringLiteral("Canceladas"));
    // A status not in the list gives index -1, which falls back to the first segment, all sales.
    m_status->setCurrentIndex(std::max(0, int(statusCodes.indexOf(filter.status))));
    column->addWidget(m_status);

    column->addWidget(makeTextLabel(QStringLiteral("Período"), TextStyle::TitleSmall,
                                    QColor(AppColors::onSurface), {}, this));
    auto *days = new QHBoxLayout;
    days->setSpacing(12);
    m_start = new MaterialButton(MaterialButton::Variant::Outlined, QString(), this);
    m_start->setIconName(QStringLiteral("event"));
    m_end = new MaterialButton(MaterialButton::Variant::Outlined, QString(), this);
    m_end->setIconName(QStringLiteral("event"));
    days->addWidget(m_start, 1);
    days->addWidget(m_end, 1);
    column->addLayout(days);
    connect(m_start, &MaterialButton::clicked, this, [this] { pickDay(true); });
    connect(m_end, &MaterialButton::clicked, this, [this] { pickDay(false); });

    auto *totals = new QHBoxLayout;
    totals->setSpacing(12);
    m_min = new MoneyMaskInput(this);
    m_min->setLabelText(QStringLiteral("Valor mínimo"));
    m_min->setValue(filter.minTotal);
    m_max = new MoneyMaskInput(this);
    m_max->setLabelText(QStringLiteral("Valor máximo"));
    m_max->setValue(filter.maxTotal);
    totals->addWidget(m_min, 1);
    totals->addWidget(m_max, 1);
    column->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_clear = new MaterialButton(MaterialButton::Variant::Outlined, QStringLiteral("Limpar"), this);
    m_apply = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Aplicar"), this);
    buttons->addWidget(m_clear, 1);
    buttons->addWidget(m_apply, 1);
    column->addSpacing(4);
    column->addLayout(buttons);
    // Clearing resets the whole filter and closes the sheet at once, without going through
    // apply().
    connect(m_clear, &MaterialButton::clicked, this, [this] {
        m_filter = {};
        if (ModalOverlay *sheet = ModalOverlay::of(this))
            sheet->done(QVariant::fromValue(m_filter));
    });
    connect(m_apply, &MaterialButton::clicked, this, &SalesFilterSheet::apply);
    showDays();
}

void SalesFilterSheet::setStart(const QDate &day)
{
    m_filter.start = day;
    // A start later than the chosen end drags the end along, so the period is never reversed: with
    // end 10, a new start of 15 makes both 15.
    if (m_filter.end && *m_filter.end < day)
        m_filter.end = day;
    showDays();
}

void SalesFilterSheet::setEnd(const QDate &day)
{
    m_filter.end = day;
    // The mirror rule: an end earlier than the start pulls the start back to it.
    if (m_filter.start && *m_filter.start > day)
        m_filter.start = day;
    showDays();
}

void SalesFilterSheet::showDays()
{
    m_start->setText(QStringLiteral("De: ") + dayText(m_filter.start));
    m_end->setText(QStringLiteral("Até: ") + dayText(m_filter.end));
}

QCoro::Task<void> SalesFilterSheet::pickDay(bool start)
{
    // The dialog is awaited, so the sheet may be gone by the time it returns; the guard stops a
    // write into a deleted sheet.
    QPointer<SalesFilterSheet> self(this);
    const QDate today = QDate::currentDate();
    const std::optional<QDate> current = start ? m_filter.start : m_filter.end;
    // Days can be chosen from 1 January five years back to 1 January of next year. The picker
    // opens on the current choice, or on today when there is none.
    const QDate first(today.year() - 5, 1, 1);
    const QDate last(today.year() + 1, 1, 1);
    const std::optional<QDate> day
        = co_await DatePickerDialog::pick(this, current.value_or(today), first, last);
    if (!self || !day)
        co_return;
    if (start)
        setStart(*day);
    else
        setEnd(*day);
}

void SalesFilterSheet::apply()
{
    const std::optional<double> min = m_min->value();
    const std::optional<double> max = m_max->value();
    // Reversed amounts are refused with a message and the sheet stays open. A missing bound is
    // never compared.
    if (min && max && *min > *max) {
        SnackBar::showMessage(this,
                              QStringLiteral("O valor mínimo não pode ser maior que o máximo."));
        return;
    }
    // The dates were stored as they were picked, so only status and amounts are read from the
    // controls here. An index outside statusCodes yields the empty code.
    m_filter.status = statusCodes.value(m_status->currentIndex());
    m_filter.minTotal = min;
    m_filter.maxTotal = max;
    if (ModalOverlay *sheet = ModalOverlay::of(this))
        sheet->done(QVariant::fromValue(m_filter));
}

// The repository is shared so that a load in progress can keep it alive while the page is
// destroyed. The form factory is a member so that openSaleForm() builds each form through it.
SalesPage::SalesPage(SessionProvider &session, bool embedded, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_embedded(embedded)
    , m_repository(std::make_shared<SalesRepository>())
    , m_saleForm([this] { return newSaleForm(); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_filterButton = new IconButton(QStringLiteral("filter_list"));
    m_filterButton->setToolTip(QStringLiteral("Filtrar vendas"));
    m_badge = new Badge(m_filterButton);
    m_badge->setOffset(QPoint(6, 6));
    m_badge->setTextPixelSize(badgeTextSize);
    connect(m_filterButton, &IconButton::clicked, this, [this] { openFilter(); });
    // Embedded, the page has no app bar of its own, so the filter button sits alone at the top
    // right.
    if (embedded) {
        auto *top = new QHBoxLayout;
        top->setContentsMargins(8, 4, 8, 0);
        top->addStretch(1);
        top->addWidget(m_filterButton);
        layout->addLayout(top);
    } else {
        auto *bar = new AppBar(QStringLiteral("Vendas"), this);
        bar->addActionWidget(m_filterButton);
        layout->addWidget(bar);
    }

    m_thumbnails = new PhotoThumbnailSource(this);
    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_list = new ItemList(body);
    m_list->delegate()->setSubtitleLines(2);
    m_list->setThumbnailSource(m_thumbnails);
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->setLoading(true);
    m_errorView = new LoadErrorView(
        QString(), [this] { load(); }, body);
    // Retry on the error view calls load() again.
    m_loads = new PageLoad(this, m_errorView);
    m_body->addWidget(m_list);
    m_body->addWidget(m_errorView);
    layout->addWidget(body, 1);
    connect(m_list, &ItemList::activated, this,
            [this](const QVariant &id) { openSale(id.toString()); });

    // Only sessions allowed to register sales get the floating "Nova venda" button; without it,
    // placeOverlays() has nothing to place.
    if (m_session.hasPermission(QStringLiteral("register_sales"))) {
        m_newButton = new MaterialButton(MaterialButton::Variant::Filled,
                                         QStringLiteral("Nova venda"), this);
        m_newButton->setIconName(QStringLiteral("add"));
        connect(m_newButton, &MaterialButton::clicked, this, [this] { openSaleForm(); });
    }

    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    // Once whoever made the page has connected to loaded().
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

SalesPage::~SalesPage() = default;

void SalesPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The floating button is placed again on every resize so it keeps its position on the page.
    placeOverlays();
}

void SalesPage::placeOverlays()
{
    if (!m_newButton)
        return;
    placeFloatingButton(m_newButton);
}

QCoro::Task<void> SalesPage::load()
{
    QPointer<SalesPage> self(this);
    // The local copy keeps the repository alive across the await even if the page is deleted
    // meanwhile.
    const std::shared_ptr<SalesRepository> repository = m_repository;
    m_loading = true;
    m_list->setLoading(true);
    m_body->setCurrentWidget(m_list);
    const int active = m_filter.activeCount();
    // The badge shows how many filter values are set and goes blank at zero.
    m_badge->setText(active > 0 ? QString::number(active) : QString());
    m_list->setEmptyState(QStringLiteral("point_of_sale"),
                          m_filter.isEmpty()
                              ? QStringLiteral("Nenhuma venda registrada.")
                              : QStringLiteral("Nenhuma venda encontrada para os filtros."));
    QList<Sale> rows;
    auto read = repository->listSales(m_filter.toQuery());
    const PageLoad::Outcome outcome = co_await m_loads->run(std::move(read), repository, rows);
    // A deleted page or a Stale outcome returns at once, leaving the list as it is and emitting
    // nothing. Failed and successful loads both end the loading state and emit loaded().
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    m_loading = false;
    m_list->setLoading(false);
    if (outcome == PageLoad::Outcome::Failed) {
        m_body->setCurrentWidget(m_errorView);
    } else {
        m_sales = std::move(rows);
        showRows();
    }
    emit loaded();
}

void SalesPage::showRows()
{
    std::vector<ListItem> rows;
    rows.reserve(size_t(m_sales.size()));
    for (const Sale &sale : std::as_const(m_sales))
        rows.push_back(sale_rows::saleRow(sale));
    m_list->setItems(std::move(rows));
}

QCoro::Task<void> SalesPage::setFilter(sale_rows::SalesFilter filter)
{
    m_filter = std::move(filter);
    co_await load();
}

QCoro::Task<void> SalesPage::openFilter()
{
    QPointer<SalesPage> self(this);
    auto *sheet = new SalesFilterSheet(m_filter);
    const QVariant chosen = co_await BottomSheet::showModal(this, sheet);
    // Any result that is not a SalesFilter leaves the filter and the list unchanged.
    if (!self || !chosen.canConvert<sale_rows::SalesFilter>())
        co_return;
    co_await setFilter(chosen.value<sale_rows::SalesFilter>());
}

QCoro::Task<void> SalesPage::openSale(QString saleId)
{
    QPointer<SalesPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant changed = co_await navigator->push(new SaleDetailPage(m_session, saleId));
    // Only a true result from the detail page reloads, and only if the list still exists.
    if (self && changed.toBool())
        co_await load();
}

Page *SalesPage::newSaleForm()
{
    auto *form = new SaleFormPage(m_session);
    // The form is the connection context, so these connections end with the form. The handlers
    // take a QPointer to it because the form can be deleted while they await.
    connect(form, &SaleFormPage::saleCompleted, form,
            [this, form](const QString &saleId) { showReceipt(form, saleId); });
    connect(form, &SaleFormPage::newCustomerRequested, form,
            [this, form] { registerCustomer(form); });
    return form;
}

// "Novo cliente" from the form: the customer form opens, and a stored customer joins the list.
QCoro::Task<void> SalesPage::registerCustomer(QPointer<SaleFormPage> form)
{
    Navigator *navigator = form ? Navigator::of(form) : nullptr;
    if (!navigator)
        co_return;
    auto *customerForm = new CustomerFormPage(m_session, std::nullopt);
    const QVariant saved = co_await navigator->push(customerForm);
    // The form may have closed while the customer form was open, so it reloads its customers only
    // if it still exists and the customer was saved.
    if (form && saved.toBool())
        co_await form->reloadCustomers();
}

// The receipt opens over the form; closing it closes the form too, so the list reads the sale.
QCoro::Task<void> SalesPage::showReceipt(QPointer<Page> form, QString saleId)
{
    Navigator *navigator = form ? Navigator::of(form) : nullptr;
    if (!navigator)
        co_return;
    auto *receipt = new ReceiptPage(m_session, saleId, true);
    co_await navigator->push(receipt);
    // The form is finished only after the receipt has closed, and only if it still exists.
    if (form)
        form->finish(true);
}

QCoro::Task<void> SalesPage::openSaleForm()
{
    QPointer<SalesPage> self(this);
    Navigator *navigator = Navigator::of(this);
    // Without a factory or a navigator nothing is pushed. A form that was built but never pushed
    // has no other owner, so it is deleted here.
    Page *form = m_saleForm ? m_saleForm() : nullptr;
    if (!navigator || !form) {
        delete form;
        co_return;
    }
    const QVariant saved = co_await navigator->push(form);
    // Only a true result from the form reloads the list, and only if the page still exists.
    if (self && saved.toBool())
        co_await load();
}
