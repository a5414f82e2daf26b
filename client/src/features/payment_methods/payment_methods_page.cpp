/*
 * Shows the organization's payment methods as a list and runs the actions on them. Each row's menu
 * is built from the method's own fields and the session's permission, and a pick dispatches by key
 * to one coroutine per action. Most writes go through PageWrite, which is given load() as its
 * reload. The page keeps m_methods as the last good read, and the stack's page index follows
 * State, so the three views must be added in State's order. Every coroutine holds a QPointer to
 * the page and checks it after each co_await, since the page can be destroyed while a dialog or
 * request is pending.
 */
#include "features/payment_methods/payment_methods_page.h"

#include "app/theme/app_colors.h"
#include "features/financial/data/financial_repository.h"
#include "features/payment_methods/data/payment_methods_repository.h"
#include "features/payment_methods/payment_method_dialogs.h"
#include "shared/errors/map_error.h"
#include "shared/providers/session_provider.h"
#include "shared/services/load_guard.h"
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/snack_bar_host.h"

#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The session permission that gates the New button, the row menus and openPixKeyEditor.
const QString permission = QStringLiteral("manage_settings");
// Action key of each row's overflow button; the actionTriggered handler ignores any other key.
const QString moreKey = QStringLiteral("more");

// One menu entry: the text shown, its icon name, and the key openMenu dispatches on.
struct MenuChoice
{
    QString text;
    QString icon;
    QString key;
};

// The order built here is the menu's order, and openMenu maps the picked index back into a list
// from this same function, so both sides must come from one call on the same method. Example: an
// active, non-system method with code "pix" gets Renomear, Desativar, Crédito e parcelas, Chave
// PIX, QR Code PIX, Excluir; a system method with code "pending" gets only its toggle entry and
// Crédito e parcelas.
QList<MenuChoice> choicesFor(const PaymentMethod &method)
{
    QList<MenuChoice> choices;
    // The method with code "pending" is never offered for renaming.
    if (method.code != QLatin1String("pending"))
        choices.append(
            {QStringLiteral("Renomear"), QStringLiteral("edit"), QStringLiteral("rename")});
    // Both branches share the "toggle" key; toggle() sends the opposite of whatever method.active
    // held.
    if (method.active)
        choices.append(
            {QStringLiteral("Desativar"), QStringLiteral("block"), QStringLiteral("toggle")});
    else
        choices.append(
            {QStringLiteral("Ativar"), QStringLiteral("check_circle"), QStringLiteral("toggle")});
    choices.append({QStringLiteral("Crédito e parcelas"), QStringLiteral("credit_card"),
                    QStringLiteral("credit")});
    if (method.code == QLatin1String("pix")) {
        choices.append(
            {QStringLiteral("Chave PIX"), QStringLiteral("key"), QStringLiteral("pix_key")});
        choices.append(
            {QStringLiteral("QR Code PIX"), QStringLiteral("qr_code_2"), QStringLiteral("pix_qr")});
    }
    // System methods are never offered for deletion.
    if (!method.isSystem)
        choices.append(
            {QStringLiteral("Excluir"), QStringLiteral("delete"), QStringLiteral("delete")});
    return choices;
}

// Does nothing when no snack bar host is found for context.
void showSnack(QWidget *context, const QString &message)
{
    if (SnackBarHost *host = SnackBarHost::of(context))
        host->showMessage(message);
}

// Saves the key chosen in the PIX dialog for `method`; true when something was saved.
QCoro::Task<bool> askAndSavePixKey(QWidget *context, PaymentMethod method,
                                   std::shared_ptr<PaymentMethodsRepository> writes)
{
    // The dialog and the request both suspend; guard turns null if context is destroyed meanwhile,
    // so every later use of context goes through it.
    QPointer<QWidget> guard(context);
    auto *dialog = new PixKeyDialog(context, method);
    const QVariant result = co_await dialog->open();
    // A destroyed context, or any result that is not a PixKeyChoice, ends without a request.
    if (!guard || !result.canConvert<PixKeyChoice>())
        co_return false;
    const PixKeyChoice choice = result.value<PixKeyChoice>();
    // These optionals are always engaged, so the repository gets the chosen texts even when one is
    // empty.
    const std::optional<QString> key = choice.key;
    const std::optional<QString> type = choice.type;
    try {
        co_await writes->setPaymentPix(method.id, key, type);
    } catch (...) {
        if (guard)
            showSnack(guard, mapError(std::current_exception()).message());
        co_return false;
    }
    co_return true;
}

} // namespace

// A null repository is replaced by a newly made default one, so m_reads and m_writes are never
// null after construction.
PaymentMethodsPage::PaymentMethodsPage(SessionProvider &session,
                                       std::shared_ptr<FinancialRepository> reads,
                                       std::shared_ptr<PaymentMethodsRepository> writes,
                                       QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_reads(reads ? std::move(reads) : std::make_shared<FinancialRepository>())
    , m_writes(writes ? std::move(writes) : std::make_shared<PaymentMethodsRepository>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Meios de pagamento"), this));

    // Pages are added as loading, error, list, matching State's Loading, Failed and Rows values
    // that setState casts to an index.
    m_stack = new QStackedWidget;
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new CircularProgress;
    progress->setDiameter(40);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);
    // The error view's retry runs load() again.
    m_errorView = new LoadErrorView(QString(), [this] { load(); });
    m_stack->addWidget(m_errorView);
    m_list = new ItemList;
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->setEmptyState(QStringLiteral("payments"),
                          QStringLiteral("Nenhum meio de pagamento cadastrado."));
    m_list->delegate()->setSubtitleLines(1);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);
    m_loads = new PageLoad(this, m_errorView);
    // Writes that go through this cycle reload with load(), and its finished signal is forwarded
    // as actionFinished.
    m_writeCycle = new PageWrite(this, [this] { return load(); });
    connect(m_writeCycle, &PageWrite::finished, this, &PaymentMethodsPage::actionFinished);

    // Checked once at construction: without the permission no button is made, and placeNewButton
    // skips the null pointer.
    if (canManage()) {
        m_newButton
            = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Novo"), this);
        m_newButton->setIconName(QStringLiteral("add"));
        connect(m_newButton, &MaterialButton::clicked, this, [this] { create(); });
    }
    connect(
        m_list, &ItemList::actionTriggered, this, [this](const QVariant &id, const QString &key) {
            if (key != moreKey)
                return;
            QListView *view = m_list->view();
            // Anchors the menu to a 220-pixel-wide box ending at the row's top-right corner,
            // mapped from the viewport to the window. For a row QRect(0, 40, 300, 48), topRight is
            // (299, 40), so the box starts at x 79, y 40 in viewport terms and is 220 by 48.
            const QRect row = view->visualRect(m_list->model()->index(m_list->model()->rowOf(id)));
            const QRect anchor(view->viewport()->mapTo(window(), row.topRight() - QPoint(220, 0)),
                               QSize(220, row.height()));
            openMenu(id.toString(), anchor);
        });
    // Pulling the list down is a touch gesture; the keyboard refreshes with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });

    // The spinner shows until the first load settles.
    setState(State::Loading);
    // Once whoever made the page has connected to loaded().
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

PaymentMethodsPage::~PaymentMethodsPage() = default;

// Asked again on every call, so menus and row actions follow the session's current permissions,
// unlike the New button.
bool PaymentMethodsPage::canManage() const
{
    return m_session.hasPermission(permission);
}

// Parts are joined with " • "; a custom, inactive credit method with code "vale", 6 installments
// and no PIX key reads "Código: vale • inativo • Crédito até 6x".
QString PaymentMethodsPage::rowSubtitle(const PaymentMethod &method)
{
    QStringList parts;
    parts << (method.isSystem ? QStringLiteral("Padrão do sistema")
                              : QStringLiteral("Código: %1").arg(method.code));
    if (!method.active)
        parts << QStringLiteral("inativo");
    if (method.isCredit)
        parts << QStringLiteral("Crédito até %1x").arg(method.maxInstallments);
    // An absent key and an empty key both leave the PIX part out.
    if (method.pixKey && !method.pixKey->isEmpty())
        parts << QStringLiteral("PIX: %1").arg(*method.pixKey);
    return parts.join(QStringLiteral(" • "));
}

// The texts only, in choicesFor's order.
QStringList PaymentMethodsPage::menuChoices(const PaymentMethod &method) const
{
    QStringList texts;
    if (!canManage())
        return texts;
    for (const MenuChoice &choice : choicesFor(method))
        texts << choice.text;
    return texts;
}

// The floating button is placed again because the visible page has just changed.
void PaymentMethodsPage::setState(State state)
{
    m_state = state;
    m_stack->setCurrentIndex(static_cast<int>(state));
    placeNewButton();
}

void PaymentMethodsPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeNewButton();
}

void PaymentMethodsPage::placeNewButton()
{
    if (!m_newButton)
        return;
    placeFloatingButton(m_newButton);
}

// The spinner replaces the list only when no methods are held yet, so a reload keeps the old rows
// visible. When PageLoad reports Stale, nothing changes and loaded() is not emitted; otherwise
// loaded() follows both success and failure.
QCoro::Task<void> PaymentMethodsPage::load()
{
    QPointer<PaymentMethodsPage> self(this);
    // A local copy of the shared pointer keeps the repository alive in the coroutine frame for the
    // whole await.
    const std::shared_ptr<FinancialRepository> reads = m_reads;
    if (m_methods.isEmpty())
        setState(State::Loading);
    QList<PaymentMethod> methods;
    const PageLoad::Outcome outcome
        = co_await m_loads->run(reads->listPaymentMethods(false), reads, methods);
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    // A failure drops the old rows too, so methodOf finds nothing until a later load succeeds.
    if (outcome == PageLoad::Outcome::Failed) {
        m_methods.clear();
        setState(State::Failed);
    } else {
        m_methods = methods;
        showRows();
    }
    emit loaded();
}

// Rebuilds every row from m_methods; only with the permission does a row get the overflow action,
// the one key the actionTriggered handler answers.
void PaymentMethodsPage::showRows()
{
    std::vector<ListItem> rows;
    rows.reserve(size_t(m_methods.size()));
    const bool manage = canManage();
    for (const PaymentMethod &method : std::as_const(m_methods)) {
        ListItem item;
        item.id = method.id;
        item.title = method.label;
        item.subtitle = rowSubtitle(method);
        item.iconName = method.active ? QStringLiteral("check_circle")
                                      : QStringLiteral("radio_button_unchecked");
        item.pictureShape = ListItem::PictureShape::Circle;
        if (manage)
            item.actions = {{moreKey, QStringLiteral("more_vert"), QStringLiteral("Opções")}};
        rows.push_back(std::move(item));
    }
    m_list->setItems(std::move(rows));
    setState(State::Rows);
}

// Linear search by id, returning a copy, so an action works on the method as it was when its menu
// opened.
std::optional<PaymentMethod> PaymentMethodsPage::methodOf(const QString &id) const
{
    for (const PaymentMethod &method : m_methods) {
        if (method.id == id)
            return method;
    }
    return std::nullopt;
}

// The method and the permission are checked again at click time; an id no longer in m_methods
// opens no menu.
QCoro::Task<void> PaymentMethodsPage::openMenu(QString methodId, QRect anchor)
{
    QPointer<PaymentMethodsPage> self(this);
    const std::optional<PaymentMethod> method = methodOf(methodId);
    if (!method || !canManage())
        co_return;
    // This one list drives both the menu items and the key lookup below, so a picked index maps
    // back to its own key.
    const QList<MenuChoice> choices = choicesFor(*method);
    auto *menu = new PopupMenu(this);
    for (const MenuChoice &choice : choices) {
        MenuItem *item = menu->addItem(choice.text, choice.icon);
        Q_UNUSED(item);
    }
    menu->setAnchor(anchor);
    const QVariant picked = co_await menu->popup();
    if (!self || !picked.isValid())
        co_return;
    // An index outside the list ends silently.
    const int index = picked.toInt();
    if (index < 0 || index >= choices.size())
        co_return;
    const QString key = choices.at(index).key;
    if (key == QLatin1String("rename"))
        co_await rename(*method);
    else if (key == QLatin1String("toggle"))
        co_await toggle(*method);
    else if (key == QLatin1String("credit"))
        co_await configureCredit(*method);
    else if (key == QLatin1String("pix_key"))
        co_await editPixKey(*method);
    else if (key == QLatin1String("pix_qr"))
        co_await showPixQr(*method);
    else if (key == QLatin1String("delete"))
        co_await remove(*method);
}

// Expects exactly two texts, code then name; any other result creates nothing. A thrown failure is
// caught and handed to finish() rather than propagated, so success and failure end in the same
// write cycle.
QCoro::Task<void> PaymentMethodsPage::create()
{
    QPointer<PaymentMethodsPage> self(this);
    const std::shared_ptr<PaymentMethodsRepository> writes = m_writes;
    auto *dialog = new MethodNameDialog(this, std::nullopt);
    const QStringList texts = (co_await dialog->open()).toStringList();
    if (!self || texts.size() != 2)
        co_return;
    const QString code = texts.at(0);
    const QString label = texts.at(1);
    std::exception_ptr failure;
    try {
        co_await writes->createPaymentMethod(code, label);
    } catch (...) {
        failure = std::current_exception();
    }
    // finish() runs only while the page lives; with the page gone the failure is dropped.
    if (self)
        co_await m_writeCycle->finish(failure);
}

// Only the second text, the name, is sent; the code is never changed.
QCoro::Task<void> PaymentMethodsPage::rename(PaymentMethod method)
{
    QPointer<PaymentMethodsPage> self(this);
    const std::shared_ptr<PaymentMethodsRepository> writes = m_writes;
    auto *dialog = new MethodNameDialog(this, method);
    const QStringList texts = (co_await dialog->open()).toStringList();
    if (!self || texts.size() != 2)
        co_return;
    const QString label = texts.at(1);
    std::exception_ptr failure;
    try {
        co_await writes->updatePaymentMethod(method.id, label);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        co_await m_writeCycle->finish(failure);
}

// Sends the opposite of the active flag the row had when its menu opened, even if a later load has
// changed it.
QCoro::Task<void> PaymentMethodsPage::toggle(PaymentMethod method)
{
    const std::shared_ptr<PaymentMethodsRepository> writes = m_writes;
    co_await m_writeCycle->run(writes->setPaymentMethodStatus(method.id, !method.active), writes);
}

// Asks first; a refusal or a destroyed page sends nothing.
QCoro::Task<void> PaymentMethodsPage::remove(PaymentMethod method)
{
    QPointer<PaymentMethodsPage> self(this);
    const std::shared_ptr<PaymentMethodsRepository> writes = m_writes;
    const QString message = QStringLiteral("\"%1\" será removido. Meios já usados em vendas não "
                                           "podem ser excluídos — nesse caso, desative-o.")
                                .arg(method.label);
    const QString title = QStringLiteral("Excluir meio de pagamento?");
    const QString confirmText = QStringLiteral("Excluir");
    const bool confirmed = co_await AlertDialog::confirm(this, title, message, confirmText, true);
    if (!self || !confirmed)
        co_return;
    co_await m_writeCycle->run(writes->deletePaymentMethod(method.id), writes);
}

QCoro::Task<void> PaymentMethodsPage::configureCredit(PaymentMethod method)
{
    QPointer<PaymentMethodsPage> self(this);
    const std::shared_ptr<PaymentMethodsRepository> writes = m_writes;
    auto *dialog = new CreditConfigDialog(this, method);
    const QVariant result = co_await dialog->open();
    // Anything other than a CreditConfig, such as a dismissed dialog, sends nothing.
    if (!self || !result.canConvert<CreditConfig>())
        co_return;
    const CreditConfig config = result.value<CreditConfig>();
    co_await m_writeCycle->run(writes->setPaymentCreditConfig(method.id, config), writes);
}

// Skips PageWrite: it reloads only after a save, and emits actionFinished whenever the page still
// exists, saved or not, since the helper has already shown any failure.
QCoro::Task<void> PaymentMethodsPage::editPixKey(PaymentMethod method)
{
    QPointer<PaymentMethodsPage> self(this);
    const std::shared_ptr<PaymentMethodsRepository> writes = m_writes;
    const bool saved = co_await askAndSavePixKey(this, method, writes);
    if (self && saved)
        co_await load();
    if (self)
        emit actionFinished();
}

QCoro::Task<void> PaymentMethodsPage::showPixQr(PaymentMethod method)
{
    // Read-only: the receiver is the organization name when the session has a context, otherwise a
    // fixed name; nothing is written.
    const QString receiver
        = m_session.context() ? m_session.context()->organizationName() : QStringLiteral("Vendimo");
    auto *dialog = new PixQrDialog(this, method, receiver);
    co_await dialog->open();
}

// Works without a page: it makes default repositories when none are given, reads every method
// afresh, takes the first with code "pix" and runs the same save helper as the row menu.
QCoro::Task<void>
PaymentMethodsPage::openPixKeyEditor(QWidget *context, SessionProvider &session,
                                     std::shared_ptr<FinancialRepository> reads,
                                     std::shared_ptr<PaymentMethodsRepository> writes)
{
    QPointer<QWidget> guard(context);
    if (!session.hasPermission(permission)) {
        showSnack(context, QStringLiteral("Sem permissão para gerenciar meios de pagamento."));
        co_return;
    }
    const std::shared_ptr<FinancialRepository> reader
        = reads ? std::move(reads) : std::make_shared<FinancialRepository>();
    const std::shared_ptr<PaymentMethodsRepository> writer
        = writes ? std::move(writes) : std::make_shared<PaymentMethodsRepository>();
    QList<PaymentMethod> methods;
    try {
        methods = co_await reader->listPaymentMethods(false);
    } catch (...) {
        if (guard)
            showSnack(guard, mapError(std::current_exception()).message());
        co_return;
    }
    // The context may have been destroyed during the read.
    if (!guard)
        co_return;
    const auto pix = std::find_if(methods.cbegin(), methods.cend(), [](const PaymentMethod &m) {
        return m.code == QLatin1String("pix");
    });
    if (pix == methods.cend()) {
        showSnack(guard, QStringLiteral("Meio de pagamento PIX não encontrado."));
        co_return;
    }
    // The saved flag is dropped; no list is reloaded here.
    co_await askAndSavePixKey(guard, *pix, writer);
}
