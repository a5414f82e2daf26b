/*
 * Runs a four-step sale wizard over one SaleFormState that every step reads and edits. The
 * constructor builds the steps hidden behind a progress indicator and starts load(), which reads
 * products, customers, promotions and payment methods in parallel, then services, and reveals the
 * form; m_loading, m_saving and m_completed gate navigation, saving and keys. goTo() moves forward
 * one step at a time through sale_pricing::stepBlocker, and save() checks again, builds a
 * SaleInput carrying the form's request id and stores it through storeSale. keyPressEvent maps
 * Enter, Esc, F2, F3 and typed keys onto goTo(), the main button and the items step.
 */
#include "features/sales/sale_form_page.h"

#include "app/theme/app_colors.h"
#include "features/financial/data/financial_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/sale_customer_step.h"
#include "features/sales/sale_items_step.h"
#include "features/sales/sale_payment_step.h"
#include "features/sales/sale_review_step.h"
#include "features/sales/sale_step_header.h"
#include "features/services/data/services_repository.h"
#include "shared/errors/map_error.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <memory>

namespace {

// Widest the step column grows; the button bar is given this plus 32 to cover its two 16-pixel
// side margins.
constexpr int contentMaxWidth = 640;
// Index of the review step; the main button saves here instead of moving on, and goTo() refuses
// any step past it.
constexpr int lastStep = 3;
// Payment code of a sale paid later; only this code sends the draft's due date.
const QString pendingCode = QStringLiteral("pending");

// Awaits a read already under way into `into`, and its failure, if any, into `failure`.
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> read, T &into, std::exception_ptr &failure)
{
    // Every exception is stored instead of thrown, so load() can await all its reads in turn and
    // only then pick which failure to report.
    try {
        into = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
}

// The sale, then the schedule of a credit sale for the total the backend stored.
QCoro::Task<void> storeSale(SaleInput input, QString installmentMethodId, int installments,
                            std::shared_ptr<QString> saleId)
{
    // The sale is created first: the schedule needs the stored sale's id and total, so the two
    // calls cannot run in parallel.
    const SalesRepository repository;
    const Sale sale = co_await repository.create(std::move(input));
    *saleId = sale.id;
    // Without a credit method id or with a single installment there is no schedule; e.g.
    // installments 1 returns here even when an id was passed.
    if (installmentMethodId.isEmpty() || installments <= 1)
        co_return;
    const QString id = sale.id;
    const double total = sale.total;
    // The schedule splits the total stored by the backend, not the one computed on this side.
    co_await repository.createInstallments(id, installmentMethodId, installments, total);
}

// Each step scrolls on its own, so going back finds it where it was left.
QScrollArea *scrolled(QWidget *step, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 8, 16, 16);
    // As wide as the window allows up to the maximum, whatever the step holds, and centred
    // beyond it.
    step->setMaximumWidth(contentMaxWidth);
    // Zero-stretch spacers around the step at stretch 1: the step takes the width up to its
    // maximum, then the spacers share what is left and centre it.
    row->addStretch(0);
    row->addWidget(step, 1, Qt::AlignTop);
    row->addStretch(0);
    scroll->setWidget(holder);
    return scroll;
}

bool isEnter(const QKeyEvent *event)
{
    // The keypad flag is masked out, so keypad Enter counts while Shift+Enter or Ctrl+Enter do
    // not.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

SaleFormPage::SaleFormPage(SessionProvider &session, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_requestId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const std::optional<SessionContext> &context = m_session.context();
    // Without a session context the PIX receiving name falls back to the program's name.
    m_state.merchantName = context ? context->organizationName() : QStringLiteral("Vendimo");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Nova venda"), this);
    IconButton *newCustomer
        = m_appBar->addAction(QStringLiteral("person_add"), QStringLiteral("Novo cliente"));
    connect(newCustomer, &IconButton::clicked, this, &SaleFormPage::newCustomerRequested);
    layout->addWidget(m_appBar);

    m_progress = new CircularProgress(this);
    layout->addWidget(m_progress, 1, Qt::AlignCenter);
    m_content = buildContent();
    m_content->hide();
    layout->addWidget(m_content, 1);
    // Draws step 0's title, header and buttons before the content is shown.
    showStep();
    // The coroutine's task is not kept; it runs on its own and its QPointer check stops it from
    // touching a destroyed page.
    load();
}

SaleFormPage::~SaleFormPage() = default;

QWidget *SaleFormPage::buildContent()
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);

    m_header = new SaleStepHeader(content);
    column->addWidget(m_header, 0, Qt::AlignHCenter);
    m_error = new StatusMessage(AppColors::error, content);
    m_error->setContentsMargins(16, 0, 16, 0);
    column->addWidget(m_error);

    m_steps = new QStackedWidget(content);
    m_customerStep = new SaleCustomerStep(m_state, content);
    m_itemsStep = new SaleItemsStep(m_state, content);
    m_paymentStep = new SalePaymentStep(m_state, content);
    m_reviewStep = new SaleReviewStep(m_state, content);
    // Added in the order 0 customer to 3 review, which showStep relies on when it selects m_step's
    // page.
    for (QWidget *step :
         {static_cast<QWidget *>(m_customerStep), static_cast<QWidget *>(m_itemsStep),
          static_cast<QWidget *>(m_paymentStep), static_cast<QWidget *>(m_reviewStep)})
        m_steps->addWidget(scrolled(step, m_steps));
    column->addWidget(m_steps, 1);
    connect(m_customerStep, &SaleCustomerStep::newCustomerRequested, this,
            &SaleFormPage::newCustomerRequested);

    auto *bar = new QWidget(content);
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(16, 8, 16, 16);
    buttons->setSpacing(12);
    m_back = new MaterialButton(MaterialButton::Variant::Outlined, QStringLiteral("Voltar"), bar);
    m_back->setToolTip(QStringLiteral("Voltar (Esc)"));
    // Hidden on step 0, and goTo() ignores -1 anyway.
    connect(m_back, &MaterialButton::clicked, this, [this] { goTo(m_step - 1); });
    m_main = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Continuar"), bar);
    connect(m_main, &MaterialButton::clicked, this, [this] {
        if (m_step < lastStep)
            goTo(m_step + 1);
        else
            save();
    });
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_main, 2);
    bar->setMaximumWidth(contentMaxWidth + 32);
    column->addWidget(bar);
    return content;
}

QCoro::Task<void> SaleFormPage::load()
{
    // Every await below is followed by a check of this pointer, so members are touched only while
    // the page still exists.
    QPointer<SaleFormPage> self(this);
    const SalesRepository sales;
    const FinancialRepository financial;
    QList<Product> products;
    QList<SaleCustomer> customers;
    QList<Promotion> promotions;
    QList<PaymentMethod> methods;
    // Asked at once; each waits for its own answer, and the first failure in this order is told.
    std::array<std::exception_ptr, 4> failures;
    // All four reads are started here, before the first is awaited.
    QCoro::Task<void> productsRead = collect(sales.listActiveProducts(), products, failures[0]);
    QCoro::Task<void> customersRead = collect(sales.listActiveCustomers(), customers, failures[1]);
    QCoro::Task<void> promotionsRead
        = collect(sales.listActivePromotions(), promotions, failures[2]);
    QCoro::Task<void> methodsRead
        = collect(financial.listPaymentMethods(true), methods, failures[3]);
    // collect never throws, so all four finish before the failures are looked at.
    co_await std::move(productsRead);
    co_await std::move(customersRead);
    co_await std::move(promotionsRead);
    co_await std::move(methodsRead);
    if (!self)
        co_return;
    std::exception_ptr failure;
    // Keeps the first failure in array order; e.g. customers and methods both failing shows the
    // customers' error.
    for (const std::exception_ptr &read : failures) {
        if (!failure)
            failure = read;
    }
    QList<Service> services;
    // Services are read only after the four main reads succeeded.
    if (!failure) {
        const ServicesRepository servicesRepository;
        // Services are an extra: without them the sale goes on with products only.
        std::exception_ptr ignored;
        // A failure leaves services empty; the items step then disables its service button.
        co_await collect(servicesRepository.list(QStringLiteral("active")), services, ignored);
        if (!self)
            co_return;
    }
    if (failure) {
        // On failure the lists stay empty, but loading still ends and the form opens with the
        // error under the header.
        showError(mapError(failure).message());
    } else {
        m_state.products = std::move(products);
        m_state.customers = std::move(customers);
        m_state.promotions = std::move(promotions);
        m_state.services = std::move(services);
        m_state.draft.paymentMethods = std::move(methods);
        // When selectedMethod finds nothing for the current code, the first listed method becomes
        // the default.
        if (!m_state.draft.paymentMethods.isEmpty() && !sale_pricing::selectedMethod(m_state.draft))
            m_state.draft.paymentCode = m_state.draft.paymentMethods.first().code;
    }
    // Reached on success and on failure alike: the form becomes usable and loaded() is emitted
    // last.
    m_loading = false;
    m_customerStep->refresh();
    m_itemsStep->refresh();
    m_paymentStep->refresh();
    m_progress->hide();
    m_content->show();
    showStep();
    emit loaded();
}

QCoro::Task<void> SaleFormPage::reloadCustomers()
{
    QPointer<SaleFormPage> self(this);
    const SalesRepository sales;
    QList<SaleCustomer> customers;
    std::exception_ptr failure;
    co_await collect(sales.listActiveCustomers(), customers, failure);
    // A failed read keeps the old list silently; the chosen customer is never touched.
    if (!self || failure)
        co_return;
    m_state.customers = std::move(customers);
    m_customerStep->refresh();
}

void SaleFormPage::showStep()
{
    const QStringList &names = SaleStepHeader::stepNames();
    m_appBar->setTitle(m_step == 0 ? QStringLiteral("Nova venda")
                                   : QStringLiteral("Nova venda — ") + names.at(m_step));
    m_header->setCurrent(m_step);
    m_steps->setCurrentIndex(m_step);
    m_back->setVisible(m_step > 0);
    m_main->setText(m_step == lastStep ? QStringLiteral("Concluir venda")
                                       : QStringLiteral("Continuar"));
    m_main->setToolTip(m_main->text() + QStringLiteral(" (Enter)"));
    // Steps 1 to 3 are redrawn on entry, since the draft may have changed on an earlier step; the
    // customer step is refreshed by load and reloadCustomers.
    switch (m_step) {
    case 1:
        m_itemsStep->refresh();
        break;
    case 2:
        m_paymentStep->refresh();
        break;
    case 3:
        m_reviewStep->refresh();
        break;
    default:
        break;
    }
}

void SaleFormPage::showError(const QString &message)
{
    if (message.isEmpty())
        m_error->clearMessage();
    else
        m_error->showMessage(message, true);
}

void SaleFormPage::goTo(int step)
{
    // Ignored while loading or saving, out of 0 to 3, or for the current step.
    if (m_loading || m_saving || step < 0 || step > lastStep || step == m_step)
        return;
    // Only forward moves pass the current step's check; going back is always allowed.
    if (step > m_step) {
        const std::optional<QString> blocker
            = sale_pricing::stepBlocker(static_cast<sale_pricing::SaleStep>(m_step), m_state.draft);
        if (blocker) {
            showError(*blocker);
            return;
        }
        // One step at a time, each through its check.
        step = m_step + 1;
    }
    showError(QString());
    m_step = step;
    showStep();
}

void SaleFormPage::setSaving(bool saving)
{
    m_saving = saving;
    m_main->setBusy(saving);
    m_main->setEnabled(!saving);
    m_back->setEnabled(!saving);
}

QCoro::Task<void> SaleFormPage::save()
{
    if (m_loading || m_saving || m_completed)
        co_return;
    // save() is public and may run from any step, so the items and payment checks run again; the
    // first failing one moves the form to its step with its message.
    for (const sale_pricing::SaleStep step :
         {sale_pricing::SaleStep::Items, sale_pricing::SaleStep::Payment}) {
        const std::optional<QString> blocker = sale_pricing::stepBlocker(step, m_state.draft);
        if (blocker) {
            m_step = static_cast<int>(step);
            showStep();
            showError(*blocker);
            co_return;
        }
    }
    QPointer<SaleFormPage> self(this);
    setSaving(true);
    showError(QString());

    const sale_pricing::SaleDraft &draft = m_state.draft;
    SaleInput input;
    if (m_state.customer)
        input.customerId = m_state.customer->id;
    input.paymentMethod = draft.paymentCode;
    input.notes = trimmedOrNone(m_state.note);
    input.discount = sale_pricing::saleDiscountValue(draft.saleDiscountText);
    // The due date is sent only for a pending sale.
    if (draft.paymentCode == pendingCode)
        input.dueDate = draft.dueDate;
    input.items = sale_pricing::itemInputs(draft.cart);
    input.requestId = m_requestId;
    const std::optional<PaymentMethod> method = sale_pricing::selectedMethod(draft);
    // Empty unless the method is credit with two or more installments, which makes storeSale skip
    // the schedule; e.g. credit with 3 passes the id and 3.
    const QString installmentMethodId
        = method && method->isCredit && draft.installmentCount > 1 ? method->id : QString();
    const int installments = draft.installmentCount;
    auto saleId = std::make_shared<QString>();

    std::exception_ptr failure;
    try {
        // Caught here so the saving state can be undone and the error shown.
        co_await storeSale(std::move(input), installmentMethodId, installments, saleId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setSaving(false);
    if (failure) {
        showError(mapError(failure).message());
        co_return;
    }
    m_completed = true;
    // setSaving(false) enabled the buttons again; a stored sale keeps them off so it cannot be
    // sold twice.
    m_main->setEnabled(false);
    m_back->setEnabled(false);
    // Without a listener the page closes itself with true.
    if (isSignalConnected(QMetaMethod::fromSignal(&SaleFormPage::saleCompleted)))
        emit saleCompleted(*saleId);
    else
        finish(true);
}

void SaleFormPage::keyPressEvent(QKeyEvent *event)
{
    // While loading, saving or after completion, keys get only the page's default handling.
    if (m_loading || m_saving || m_completed) {
        Page::keyPressEvent(event);
        return;
    }
    if (isEnter(event)) {
        event->accept();
        // On the items step an Enter ending a scanner burst looks the code up instead of moving
        // on.
        if (m_step != 1 || !m_itemsStep->takeBurstEnd())
            m_main->click();
        return;
    }
    // Esc with any modifier is left to the page's default handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_step > 0) {
        // On the first step Esc reaches the navigator, which closes the form.
        event->accept();
        goTo(m_step - 1);
        return;
    }
    // F2, F3 and typed keys are handled only on the items step.
    if (m_step == 1) {
        if (event->key() == Qt::Key_F2) {
            event->accept();
            m_itemsStep->openProductPicker();
            return;
        }
        if (event->key() == Qt::Key_F3) {
            event->accept();
            m_itemsStep->openServicePicker();
            return;
        }
        // A printable key typed anywhere on the step goes into the barcode field.
        if (m_itemsStep->takeTypedKey(event)) {
            event->accept();
            return;
        }
    }
    Page::keyPressEvent(event);
}
