/*
 * Shows one sale, read by id, through a stacked layout that switches between a spinner, an error
 * view and a scroll area. The scroll area's content is rebuilt from the loaded Sale on each load.
 * Every load takes a new generation number and drops its result if the page is gone or a newer
 * load has started, so only the latest read is shown. showSale assembles cards from the build
 * helpers, which also record the strings they show in m_shownTexts. Buttons lead to the PIX QR
 * dialog, the receipt page and cancellation, which writes through PageWrite and then reloads. The
 * view_costs and cancel_sales permissions decide whether cost figures and the cancel button
 * appear.
 */
#include "features/sales/sale_detail_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/financial/data/financial_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/pix_payload.h"
#include "features/sales/receipt_page.h"
#include "features/sales/sale_rows.h"
#include "shared/errors/map_error.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/card.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/justification_dialog.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/pix_qr_view.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"
#include "shared/widgets/user_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Keeps the content column at most this wide however wide the page gets.
constexpr int contentMaxWidth = 720;
constexpr int qrSide = 240;
constexpr int avatarRadius = 20;
// Shown in place of a missing cancel reason or a profit that cannot be computed.
const QString none = QStringLiteral("—");

// Returns the card and hands back its inner column through the out-parameter, so callers add their
// rows straight into the card.
Card *outlinedCard(QWidget *parent, QVBoxLayout **column)
{
    auto *card = new Card(Card::Variant::Outlined, parent);
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(16, 12, 16, 12);
    (*column)->setSpacing(8);
    return card;
}

QLabel *iconLabel(const QString &name, const QColor &colour, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    // Passes the parent's device pixel ratio so the 24-unit icon pixmap can match the screen
    // density.
    icon->setPixmap(MaterialIcon::pixmap(name, colour, 24, parent->devicePixelRatioF()));
    return icon;
}

// A label on the left and its amount on the right.
QWidget *amountRow(const QString &label, const QString &value, const QColor &valueColour,
                   QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label takes the stretch, which pushes the amount against the right edge.
    layout->addWidget(
        makeTextLabel(label, TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant), {}, row),
        1);
    layout->addWidget(makeTextLabel(value, TextStyle::TitleSmall, valueColour, {}, row));
    return row;
}

QString pixKeyOf(const QList<PaymentMethod> &methods)
{
    for (const PaymentMethod &method : methods) {
        // The first PIX method with a non-blank key wins, and its key is returned untrimmed. An
        // empty result means no usable key, which showPixQr reports to the user.
        if (method.code == QLatin1String("pix") && method.pixKey
            && !method.pixKey->trimmed().isEmpty())
            return *method.pixKey;
    }
    return {};
}

} // namespace

SaleDetailPage::SaleDetailPage(SessionProvider &session, QString saleId, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_saleId(std::move(saleId))
    , m_repository(std::make_shared<SalesRepository>())
    , m_financial(std::make_shared<FinancialRepository>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Detalhe da venda"), this);
    layout->addWidget(m_appBar);

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_progressPage = new QWidget(body);
    auto *progressLayout = new QVBoxLayout(m_progressPage);
    progressLayout->addWidget(new CircularProgress(m_progressPage), 0, Qt::AlignCenter);
    m_errorView = new LoadErrorView(
        QString(), [this] { reload(); }, body);
    m_scroll = new QScrollArea(body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_progressPage);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_scroll);
    layout->addWidget(body, 1);
    // The callback lets PageWrite reload the page the same way reload does, starting a fresh
    // generation.
    m_writes = new PageWrite(this, [this] { return load(++m_generation); });

    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // Limits the refresh key to this page and its children, so it fires only while focus is inside
    // the page.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &SaleDetailPage::reload);
    reload();
}

SaleDetailPage::~SaleDetailPage() = default;

void SaleDetailPage::reload()
{
    // Bumping the generation before starting makes any load still in flight discard its result
    // when it resumes.
    load(++m_generation);
}

QCoro::Task<void> SaleDetailPage::load(quint64 generation)
{
    // After any co_await the page may have been destroyed; the QPointer turns null then, so the
    // code checks it before touching members.
    QPointer<SaleDetailPage> self(this);
    m_loading = true;
    m_stack->setCurrentWidget(m_progressPage);
    // The local shared_ptr keeps the repository alive while the read is pending, even if the page
    // goes away.
    const std::shared_ptr<SalesRepository> repository = m_repository;
    auto read = repository->getById(m_saleId);
    std::optional<Sale> sale;
    QString failure;
    try {
        sale = co_await std::move(read);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    // A destroyed page or a newer generation abandons this result without touching widgets,
    // m_loading or the loaded signal. For example, generation 1 is loading when reload makes it 2;
    // when 1 resumes, 1 != 2, so it returns.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // A read that neither throws nor yields a sale leaves failure empty, so the generic not-found
    // text is shown instead.
    if (!sale) {
        m_errorView->setMessage(failure.isEmpty() ? QStringLiteral("Venda não encontrada.")
                                                  : failure);
        m_stack->setCurrentWidget(m_errorView);
    } else {
        m_sale = std::move(sale);
        showSale();
    }
    // Emitted after both the error view and the sale are shown, but never for abandoned loads.
    emit loaded();
}

void SaleDetailPage::showSale()
{
    const Sale &sale = *m_sale;
    // Everything is rebuilt here. m_cancel and m_pix stay null unless their conditions below hold,
    // while m_receipt is created every time.
    m_shownTexts.clear();
    m_cancel = nullptr;
    m_pix = nullptr;
    // Created without a parent; setWidget below takes ownership of it.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 24);
    auto *content = new QWidget(holder);
    content->setMaximumWidth(contentMaxWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildSummary(content));
    column->addWidget(buildSeller(content));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // The QR button appears only for completed sales paid by PIX.
    if (sale.isCompleted() && sale.paymentMethod == QLatin1String("pix")) {
        m_pix = new MaterialButton(MaterialButton::Variant::Tonal, QStringLiteral("QR Code PIX"),
                                   content);
        m_pix->setIconName(QStringLiteral("qr_code_2"));
        connect(m_pix, &MaterialButton::clicked, this, [this] { showPixQr(); });
        actions->addWidget(m_pix);
    }
    m_receipt
        = new MaterialButton(MaterialButton::Variant::Outlined, QStringLiteral("Recibo"), content);
    m_receipt->setIconName(QStringLiteral("receipt_long"));
    connect(m_receipt, &MaterialButton::clicked, this, &SaleDetailPage::openReceipt);
    actions->addWidget(m_receipt);
    actions->addStretch(1);
    column->addLayout(actions);

    // The discount card appears only for a positive discount, shown as a negative amount.
    if (sale.discount > 0) {
        QVBoxLayout *rows = nullptr;
        Card *card = outlinedCard(content, &rows);
        const QString value = QStringLiteral("-") + formatMoney(sale.discount);
        rows->addWidget(amountRow(QStringLiteral("Desconto da venda"), value,
                                  QColor(AppColors::onSurface), card));
        m_shownTexts.append(QStringLiteral("Desconto da venda: ") + value);
        column->addWidget(card);
    }
    if (!sale.isCompleted()) {
        auto *card = new Card(Card::Variant::Filled, content);
        card->setContainerColor(QColor(AppColors::errorContainer));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        const QColor onError(AppColors::onErrorContainer);
        row->addWidget(iconLabel(QStringLiteral("cancel"), onError, card), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // A missing or empty justification shows the dash.
        const QString reason = sale.cancelJustification && !sale.cancelJustification->isEmpty()
                                   ? *sale.cancelJustification
                                   : none;
        texts->addWidget(makeTextLabel(QStringLiteral("Venda cancelada"), TextStyle::TitleSmall,
                                       onError, {}, card));
        texts->addWidget(
            makeTextLabel(reason, TextStyle::BodyMedium, onError, LabelFlag::WordWrap, card));
        row->addLayout(texts, 1);
        m_shownTexts.append(QStringLiteral("Venda cancelada: ") + reason);
        column->addWidget(card);
    }
    column->addWidget(makeTextLabel(QStringLiteral("Itens"), TextStyle::TitleMedium,
                                    QColor(AppColors::onSurface), {}, content));
    column->addWidget(buildLines(content));
    // Cost figures need view_costs; buildLines checks the same permission again for the detail
    // line under each item.
    if (m_session.hasPermission(QStringLiteral("view_costs")))
        column->addWidget(buildCosts(content));
    if (sale.isCompleted() && m_session.hasPermission(QStringLiteral("cancel_sales"))) {
        m_cancel = new MaterialButton(MaterialButton::Variant::Outlined,
                                      QStringLiteral("Cancelar venda"), content);
        m_cancel->setIconName(QStringLiteral("cancel"));
        m_cancel->setDestructive(true);
        connect(m_cancel, &MaterialButton::clicked, this, [this] { cancelSale(); });
        column->addWidget(m_cancel);
    }
    column->addStretch(1);
    centre->addWidget(content, 1, Qt::AlignTop);
    // The old content goes with the scroll area's widget.
    m_scroll->setWidget(holder);
    m_stack->setCurrentWidget(m_scroll);
}

QWidget *SaleDetailPage::buildSummary(QWidget *parent)
{
    const Sale &sale = *m_sale;
    QVBoxLayout *column = nullptr;
    Card *card = outlinedCard(parent, &column);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString customer = sale_rows::customerTitle(sale);
    // The sale time is converted to local time before formatting.
    const QString when = formatDateTime(sale.soldAt.toLocalTime());
    texts->addWidget(makeTextLabel(customer, TextStyle::TitleMedium, QColor(AppColors::onSurface),
                                   LabelFlag::WordWrap, card));
    texts->addWidget(
        makeTextLabel(when, TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant), {}, card));
    texts->addWidget(makeTextLabel(sale.paymentMethodLabel(), TextStyle::BodyMedium,
                                   QColor(AppColors::onSurfaceVariant), {}, card));
    row->addLayout(texts, 1);
    row->addWidget(makeTextLabel(formatMoney(sale.total), TextStyle::HeadlineSmall,
                                 QColor(AppColors::onSurface), {}, card),
                   0, Qt::AlignTop);
    column->addLayout(row);
    // Recorded in the order shown: customer, time, payment method, total.
    m_shownTexts << customer << when << sale.paymentMethodLabel() << formatMoney(sale.total);
    return card;
}

QWidget *SaleDetailPage::buildSeller(QWidget *parent)
{
    const Sale &sale = *m_sale;
    QVBoxLayout *column = nullptr;
    Card *card = outlinedCard(parent, &column);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new UserAvatar(sale.sellerPhotoPath, avatarRadius, QStringLiteral("badge"),
                                  QString(), card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // A missing or empty seller name falls back to "Vendedor", the same word used as the caption
    // below it.
    const QString name = sale.sellerName && !sale.sellerName->isEmpty()
                             ? *sale.sellerName
                             : QStringLiteral("Vendedor");
    texts->addWidget(
        makeTextLabel(name, TextStyle::TitleSmall, QColor(AppColors::onSurface), {}, card));
    texts->addWidget(makeTextLabel(QStringLiteral("Vendedor"), TextStyle::BodySmall,
                                   QColor(AppColors::onSurfaceVariant), {}, card));
    row->addLayout(texts, 1);
    column->addLayout(row);
    m_shownTexts.append(QStringLiteral("Vendedor: ") + name);
    return card;
}

QWidget *SaleDetailPage::buildLines(QWidget *parent)
{
    const Sale &sale = *m_sale;
    const bool viewCosts = m_session.hasPermission(QStringLiteral("view_costs"));
    QVBoxLayout *column = nullptr;
    Card *card = outlinedCard(parent, &column);
    column->setSpacing(10);
    for (const SaleItem &item : sale.items) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Items without a display name are shown as "Item".
        const QString name = item.displayName().value_or(QStringLiteral("Item"));
        const QString detail = sale_rows::lineDetail(item, viewCosts);
        texts->addWidget(makeTextLabel(name, TextStyle::BodyLarge, QColor(AppColors::onSurface),
                                       LabelFlag::WordWrap, card));
        texts->addWidget(makeTextLabel(detail, TextStyle::BodySmall,
                                       QColor(AppColors::onSurfaceVariant), LabelFlag::WordWrap,
                                       card));
        row->addLayout(texts, 1);
        row->addWidget(makeTextLabel(formatMoney(item.subtotal), TextStyle::TitleSmall,
                                     QColor(AppColors::onSurface), {}, card),
                       0, Qt::AlignTop);
        column->addLayout(row);
        m_shownTexts << name << detail;
    }
    return card;
}

QWidget *SaleDetailPage::buildCosts(QWidget *parent)
{
    const Sale &sale = *m_sale;
    QVBoxLayout *column = nullptr;
    Card *card = outlinedCard(parent, &column);
    const QColor normal(AppColors::onSurface);
    const auto add = [&](const QString &label, const QString &value, const QColor &colour) {
        column->addWidget(amountRow(label, value, colour, card));
        m_shownTexts.append(label + QStringLiteral(": ") + value);
    };
    // The gross subtotal is listed only when both it and the discount are positive.
    if (sale.grossTotal > 0 && sale.discount > 0)
        add(QStringLiteral("Subtotal bruto"), formatMoney(sale.grossTotal), normal);
    add(QStringLiteral("Total da venda"), formatMoney(sale.total), normal);
    add(QStringLiteral("Custo total"), formatMoney(sale.totalCost), normal);
    // A profit that cannot be computed shows the dash; a negative one, such as -12.50, is painted
    // in the error colour.
    const std::optional<double> profit = sale.profit();
    add(QStringLiteral("Lucro"), profit ? formatMoney(*profit) : none,
        profit && *profit < 0 ? QColor(AppColors::error) : normal);
    // The margin row is left out when marginText yields nothing.
    if (const std::optional<QString> margin = sale_rows::marginText(sale))
        add(QStringLiteral("Margem"), *margin, normal);
    return card;
}

QCoro::Task<void> SaleDetailPage::cancelSale()
{
    QPointer<SaleDetailPage> self(this);
    const QString title = QStringLiteral("Cancelar venda");
    auto *dialog = new JustificationDialog(
        this, title,
        QStringLiteral("O estoque será devolvido e o financeiro estornado. Esta ação fica "
                       "registrada no histórico."),
        title);
    dialog->reasonField()->setLabel(QStringLiteral("Justificativa *"));
    dialog->reasonField()->setPlaceholderText(QStringLiteral("Motivo do cancelamento"));
    // An invalid answer ends the flow without any write; a valid one carries the justification
    // text.
    const QVariant answer = co_await dialog->open();
    if (!self || !answer.isValid())
        co_return;
    const std::shared_ptr<SalesRepository> repository = m_repository;
    auto work = repository->cancel(m_saleId, answer.toString());
    // Any outcome other than Succeeded stops here, so nothing is reloaded and the page is not
    // finished.
    const PageWrite::Outcome outcome
        = co_await m_writes->run(std::move(work), repository, PageWrite::When::Never);
    if (!self || outcome != PageWrite::Outcome::Succeeded)
        co_return;
    // The reload is awaited with a fresh generation, so the page shows the cancelled sale before
    // finish(true) runs, and only if the page still exists.
    co_await load(++m_generation);
    if (self)
        finish(true);
}

QCoro::Task<void> SaleDetailPage::showPixQr()
{
    QPointer<SaleDetailPage> self(this);
    // Nothing happens before a sale has loaded.
    if (!m_sale)
        co_return;
    const std::shared_ptr<FinancialRepository> financial = m_financial;
    auto read = financial->listPaymentMethods(true);
    QList<PaymentMethod> methods;
    try {
        methods = co_await std::move(read);
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        co_return;
    }
    // Checked again because the page may have gone away during the await.
    if (!self || !m_sale)
        co_return;
    const QString key = pixKeyOf(methods);
    if (key.isEmpty()) {
        SnackBar::showMessage(
            this, QStringLiteral("Cadastre a chave PIX em Meios de pagamento para gerar o QR."));
        co_return;
    }
    // The organization name comes from the session context, with fixed text used when there is no
    // context.
    const QString merchant
        = m_session.context() ? m_session.context()->organizationName() : QStringLiteral("Vendimo");
    const QString payload
        = buildPixPayload(m_sale->total, key, QStringLiteral("SAO PAULO"), merchant);

    auto *dialog = new MaterialDialog(this, QStringLiteral("QR Code PIX"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeTextLabel(formatMoney(m_sale->total), TextStyle::HeadlineMedium,
                                    QColor(AppColors::onSurface), LabelFlag::Centred, content));
    column->addWidget(new PixQrView(payload, qrSide, content), 0, Qt::AlignHCenter);
    column->addWidget(makeTextLabel(QStringLiteral("Aponte a câmera do banco para pagar."),
                                    TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant),
                                    LabelFlag::Centred, content));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Fechar"), QVariant());
    // Awaited only to keep the coroutine alive until the dialog closes; the answer is ignored.
    const QVariant closed = co_await dialog->open();
    Q_UNUSED(closed)
}

void SaleDetailPage::openReceipt()
{
    // Does nothing when no navigator is found for this page.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new ReceiptPage(m_session, m_saleId, false));
}
