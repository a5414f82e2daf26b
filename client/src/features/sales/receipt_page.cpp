/*
 * Reads one sale by id and shows, in turn, a progress view, then either the error view or the
 * receipt sheet inside a scroll area, with a bottom bar for PDF, PNG and printing. Loading runs as
 * coroutines: load reads the sale and shows a plain sheet; it then starts the seller's photo fetch
 * without waiting for it, and awaits loadStoreData, which rebuilds the sheet under a custom
 * heading and fetches the logo. Each reload raises m_generation, and a coroutine that resumes
 * after a newer reload, or after the page is destroyed (seen through a QPointer), stops before
 * touching any member. The fetched pictures are kept in m_logo and m_sellerPhoto and handed to
 * every new sheet, so a rebuild keeps them.
 */
#include "features/sales/receipt_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/data/store_data_repository.h"
#include "features/sales/receipt_pdf.h"
#include "features/sales/receipt_view.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/errors/map_error.h"
#include "shared/providers/session_provider.h"
#include "shared/services/remote_image_loader.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_label.h"

#include <QBuffer>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Keeps a repository (its unnamed first parameter, held by the frame) alive until the call
// ends, whatever happens to the page meanwhile.
template <typename Repository, typename T>
QCoro::Task<T> holding(std::shared_ptr<Repository>, QCoro::Task<T> call)
{
    // The shared_ptr parameter is copied into the coroutine frame, so the repository outlives the
    // page and its m_sales member until the awaited call has finished.
    co_return co_await std::move(call);
}

// A null picture gives empty bytes, which ReceiptPdf::paint reads as having no logo.
QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    if (picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The repositories are shared pointers so holding() can keep them alive past the page. The three
// views share one stacked layout, and the bottom bar stays hidden until a sheet is shown.
ReceiptPage::ReceiptPage(SessionProvider &session, QString saleId, bool justCompleted,
                         QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_saleId(std::move(saleId))
    , m_justCompleted(justCompleted)
    , m_sales(std::make_shared<SalesRepository>())
    , m_stores(std::make_shared<StoreDataRepository>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(
        justCompleted ? QStringLiteral("Venda concluída") : QStringLiteral("Recibo"), this);
    layout->addWidget(m_appBar);

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_progressPage = new QWidget(body);
    auto *progressLayout = new QVBoxLayout(m_progressPage);
    progressLayout->addWidget(new CircularProgress(m_progressPage), 0, Qt::AlignCenter);
    // Retry starts a new generation through reload(), so any read still on its way is ignored when
    // it ends.
    m_errorView = new LoadErrorView(
        QString(), [this] { reload(); }, body);

    m_loadedPage = new QWidget(body);
    auto *loadedLayout = new QVBoxLayout(m_loadedPage);
    loadedLayout->setContentsMargins(0, 0, 0, 0);
    loadedLayout->setSpacing(0);
    // The green band appears only after a just-completed sale, above the scroll area and outside
    // it, so it does not scroll with the sheet.
    if (justCompleted) {
        auto *band = new QWidget(m_loadedPage);
        fillBackground(band, QColor(AppColors::primaryContainer));
        auto *bandRow = new QHBoxLayout(band);
        bandRow->setContentsMargins(16, 12, 16, 12);
        bandRow->setSpacing(12);
        auto *check = new QLabel(band);
        check->setPixmap(MaterialIcon::pixmap(QStringLiteral("check_circle"),
                                              QColor(AppColors::onPrimaryContainer), 24,
                                              devicePixelRatioF()));
        bandRow->addWidget(check);
        bandRow->addWidget(makeTextLabel(QStringLiteral("Venda registrada com sucesso."),
                                         TextStyle::TitleSmall,
                                         QColor(AppColors::onPrimaryContainer), {}, band),
                           1);
        loadedLayout->addWidget(band);
    }
    // Stays empty until showReceipt() gives it a sheet.
    m_scroll = new QScrollArea(m_loadedPage);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    loadedLayout->addWidget(m_scroll, 1);

    m_stack->addWidget(m_progressPage);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_loadedPage);
    layout->addWidget(body, 1);

    m_bottomBar = new QWidget(this);
    fillBackground(m_bottomBar, QColor(AppColors::surfaceContainer));
    auto *buttons = new QHBoxLayout(m_bottomBar);
    buttons->setContentsMargins(16, 12, 16, 12);
    buttons->setSpacing(12);
    m_print = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Imprimir"),
                                 m_bottomBar);
    m_print->setIconName(QStringLiteral("print"));
    m_pdf
        = new MaterialButton(MaterialButton::Variant::Outlined, QStringLiteral("PDF"), m_bottomBar);
    m_pdf->setIconName(QStringLiteral("picture_as_pdf"));
    m_png = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("PNG"), m_bottomBar);
    m_png->setIconName(QStringLiteral("image"));
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_png);
    connect(m_print, &MaterialButton::clicked, this, &ReceiptPage::print);
    // The slots return a task, so they are wrapped in lambdas whose result the connection drops.
    connect(m_pdf, &MaterialButton::clicked, this, [this] { sharePdf(); });
    connect(m_png, &MaterialButton::clicked, this, [this] { sharePng(); });
    m_bottomBar->hide();
    layout->addWidget(m_bottomBar);

    // Starts the first read at generation 1.
    reload();
}

ReceiptPage::~ReceiptPage() = default;

QString ReceiptPage::organizationName() const
{
    return m_session.context() ? m_session.context()->organizationName()
                               : QStringLiteral("Vendimo");
}

void ReceiptPage::reload()
{
    // Bumping the counter before the call means every older load sees a mismatch when it resumes.
    // Example: reload() twice gives generations 1 and 2; if read 1 ends after read 2 has started,
    // it compares 1 with 2 and leaves without showing anything.
    load(++m_generation);
}

QCoro::Task<void> ReceiptPage::load(quint64 generation)
{
    // The QPointer turns null if the page is destroyed while the coroutine waits; it is checked
    // after each co_await before any member is used.
    QPointer<ReceiptPage> self(this);
    m_loading = true;
    m_stack->setCurrentWidget(m_progressPage);
    m_bottomBar->hide();
    std::optional<Sale> sale;
    QString failure;
    try {
        // A failed read leaves its mapped message in failure; a read that ends without a sale and
        // without an exception shows "Venda não encontrada." instead.
        auto read = holding(m_sales, m_sales->getById(m_saleId));
        sale = co_await std::move(read);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    if (!self || generation != m_generation)
        co_return;
    // Only the current generation clears the loading flag, so a stale read cannot end a newer
    // one's progress.
    m_loading = false;
    if (!sale) {
        m_errorView->setMessage(failure.isEmpty() ? QStringLiteral("Venda não encontrada.")
                                                  : failure);
        m_stack->setCurrentWidget(m_errorView);
        // loaded is emitted on the error path too, so a waiter learns that the read ended either
        // way.
        emit loaded();
        co_return;
    }
    m_sale = std::move(sale);
    showReceipt();
    emit loaded();
    // The photo fetch is not awaited: it runs beside the store data read and reaches the sheet
    // whenever it arrives. A missing or empty path skips it and keeps the placeholder.
    if (m_sale->sellerPhotoPath && !m_sale->sellerPhotoPath->isEmpty())
        fetchSellerPhoto(*m_sale->sellerPhotoPath);
    // The store data is read only after the plain sheet is shown, so a slow or failed read never
    // delays the receipt.
    co_await loadStoreData(generation);
}

QCoro::Task<void> ReceiptPage::loadStoreData(quint64 generation)
{
    QPointer<ReceiptPage> self(this);
    // Without a session there is no organization id to read by; the signal is still emitted so
    // waiters do not hang.
    if (!m_session.context()) {
        emit storeDataSettled();
        co_return;
    }
    std::optional<StoreData> store;
    try {
        auto read = holding(m_stores, m_stores->load(m_session.context()->organizationId()));
        store = co_await std::move(read);
    } catch (...) {
        // The plain heading stays: a receipt never waits on the store's settings.
    }
    if (!self || generation != m_generation)
        co_return;
    // Store data without the custom receipt is not kept and does not rebuild the sheet.
    if (store && store->customReceipt) {
        m_store = std::move(store);
        // The sheet is rebuilt with the custom heading at once; the logo is applied to it later
        // with setLogo when the fetch ends.
        showReceipt();
        if (m_store->hasLogo()) {
            const QImage logo = co_await fetchLogo();
            // The logo fetch suspends again, so both the page and the generation are checked once
            // more before the picture is stored.
            if (!self || generation != m_generation)
                co_return;
            m_logo = logo;
            if (m_view)
                m_view->setLogo(m_logo);
        }
    }
    // Reached on every path except a stale or destroyed page, whether the read failed, was plain
    // or custom.
    emit storeDataSettled();
}

QCoro::Task<void> ReceiptPage::fetchSellerPhoto(QString path)
{
    QPointer<ReceiptPage> self(this);
    QImage photo;
    try {
        // Any failure, in building the address or in the download, ends the fetch and leaves the
        // person placeholder. Only the page's survival is checked afterwards, since a photo does
        // not depend on the generation.
        const QString address = SupabasePhotoStorage::shared().publicUrl(path);
        photo = co_await RemoteImageLoader::load(address);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    // Stored so that a later rebuild in showReceipt() puts the photo back on the new sheet.
    m_sellerPhoto = photo;
    if (m_view)
        m_view->setSellerPhoto(m_sellerPhoto);
}

// Only fetches; callers decide whether to store the result. Without a logo, or on any failure, the
// result is a null image, which the sheet and the PDF treat as no logo.
QCoro::Task<QImage> ReceiptPage::fetchLogo() const
{
    if (!m_store || !m_store->hasLogo())
        co_return QImage();
    try {
        const QString address
            = SupabasePhotoStorage::shared().publicUrl(m_store->logoPath->trimmed());
        co_return co_await RemoteImageLoader::load(address);
    } catch (...) {
        // A logo that cannot be fetched is left out.
    }
    co_return QImage();
}

void ReceiptPage::showReceipt()
{
    // Every call builds a fresh sheet from the current sale and m_store, so the sheet follows a
    // change in the store data, and the images already fetched are applied to it right away.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 24);
    m_view = new ReceiptView(*m_sale, organizationName(), m_store, holder);
    m_view->setLogo(m_logo);
    m_view->setSellerPhoto(m_sellerPhoto);
    auto *shadow = new QGraphicsDropShadowEffect(m_view);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    m_view->setGraphicsEffect(shadow);
    // The two stretches centre the sheet across the width; AlignTop keeps it at the top when it is
    // shorter than the view.
    centre->addStretch(1);
    centre->addWidget(m_view, 0, Qt::AlignTop);
    centre->addStretch(1);
    // The old sheet goes with the scroll area's widget.
    m_scroll->setWidget(holder);
    m_stack->setCurrentWidget(m_loadedPage);
    m_bottomBar->show();
}

QCoro::Task<void> ReceiptPage::sharePdf()
{
    // The busy check drops a second click while a save is still on its way; nothing happens before
    // the sale has been read.
    if (!m_sale || m_pdf->isBusy())
        co_return;
    QPointer<ReceiptPage> self(this);
    m_pdf->setBusy(true);
    m_pdf->setEnabled(false);
    // Uses the stored logo. When it has not arrived yet but the store has one, it is fetched again
    // for this PDF only, without being stored.
    QImage logo = m_logo;
    if (logo.isNull() && m_store && m_store->hasLogo())
        logo = co_await fetchLogo();
    // The fetch may have suspended, so the page is checked before its members and buttons are
    // used.
    if (!self)
        co_return;
    try {
        const QByteArray pdf
            = ReceiptPdf::build(pngBytes(logo), organizationName(), *m_sale, m_store);
        // An empty path means nothing was saved: no offer to open the file and no signal.
        const QString path = m_actions.savePdf(this, pdf, *m_sale);
        if (!path.isEmpty()) {
            ReceiptActions::offerToOpen(this, path);
            emit saved(path);
        }
    } catch (const ReceiptFailure &failure) {
        SnackBar::showMessage(this, failure.message());
    } catch (...) {
        SnackBar::showMessage(this, mapError(std::current_exception()).message());
    }
    // Both catches swallow every exception, so the button is always freed once the page still
    // exists.
    m_pdf->setBusy(false);
    m_pdf->setEnabled(true);
}

QCoro::Task<void> ReceiptPage::sharePng()
{
    if (!m_sale || m_png->isBusy())
        co_return;
    m_png->setBusy(true);
    m_png->setEnabled(false);
    try {
        // The picture is taken from the sheet on screen.
        const QString path = m_actions.savePng(this, m_view, *m_sale);
        if (!path.isEmpty()) {
            ReceiptActions::offerToOpen(this, path);
            emit saved(path);
        }
    } catch (const ReceiptFailure &failure) {
        SnackBar::showMessage(this, failure.message());
    } catch (...) {
        SnackBar::showMessage(this, mapError(std::current_exception()).message());
    }
    m_png->setBusy(false);
    m_png->setEnabled(true);
    // Without a co_await anywhere, this co_return is what makes the function a coroutine that can
    // return a task.
    co_return;
}

void ReceiptPage::print()
{
    if (!m_sale)
        return;
    // Printing uses the logo as it stands: before it arrives the bytes are empty and the printout
    // has no logo.
    ReceiptActions::print(this, pngBytes(m_logo), organizationName(), *m_sale, m_store);
}
