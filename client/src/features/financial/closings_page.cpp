/*
 * Lists the period closings, with a load error view stacked behind the list, and lets holders of
 * perform_closing close a period or reverse a closed one. load fetches through the shared
 * FinancialRepository under PageLoad and rebuilds the rows with closing_rows. pickPeriod asks for
 * a date range and hands it to closePeriod, which creates the closing under PageWrite and then
 * reloads. reverse asks for a justification before its write. Every coroutine holds a QPointer to
 * the page and stops after an await once the page is gone.
 */
#include "features/financial/closings_page.h"

#include "features/financial/closing_rows.h"
#include "features/financial/data/financial_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/justification_dialog.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"

#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// A reversal is audited with its reason; two letters say nothing.
constexpr int justificationMinimum = 3;

// Wraps the repository call in a Task<void>, dropping the returned closing so the write can be
// handed to PageWrite as void work. The shared_ptr is taken by value, so the repository stays
// alive in the coroutine frame while the call runs.
QCoro::Task<void> createClosing(std::shared_ptr<FinancialRepository> repository, QDateTime start,
                                QDateTime end)
{
    co_await repository->createClosing(std::move(start), std::move(end));
}

// Same wrapping for a reversal; the id and justification are moved into the call.
QCoro::Task<void> reverseClosing(std::shared_ptr<FinancialRepository> repository, QString closingId,
                                 QString justification)
{
    co_await repository->reverseClosing(std::move(closingId), std::move(justification));
}

} // namespace

ClosingsPage::ClosingsPage(SessionProvider &session, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_repository(std::make_shared<FinancialRepository>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Fechamentos"), this));

    auto *body = new QWidget(this);
    // The stacked layout shows either the list or the error view. load brings the list back before
    // each fetch and switches to the error view only on failure.
    m_body = new QStackedLayout(body);
    m_list = new ItemList(body);
    // Two subtitle lines fit the totals line and the balance line that closingRow builds.
    m_list->delegate()->setSubtitleLines(2);
    m_list->setEmptyState(QStringLiteral("lock_clock"),
                          QStringLiteral("Nenhum fechamento realizado."));
    m_list->setLoading(true);
    // Retry on the error view simply runs load again.
    m_errorView = new LoadErrorView(
        QString(), [this] { load(); }, body);
    m_body->addWidget(m_list);
    m_body->addWidget(m_errorView);
    layout->addWidget(body, 1);

    m_loads = new PageLoad(this, m_errorView);
    // PageWrite is given load as its way to read the list again. closePeriod passes When::Never
    // and reloads on its own after its message.
    m_writes = new PageWrite(this, [this] { return load(); });
    connect(m_list, &ItemList::actionTriggered, this,
            [this](const QVariant &id, const QString &key) {
                // Only the reverseKey action is handled; any other key is ignored.
                if (key == QLatin1String(closing_rows::reverseKey))
                    reverse(id.toString());
            });

    // Without perform_closing no button is made, m_newButton stays null and placeNewButton returns
    // at once. The permission is read only here for the button, but load, closePeriod and reverse
    // read it again each time they run.
    if (mayClose()) {
        m_newButton = new MaterialButton(MaterialButton::Variant::Filled,
                                         QStringLiteral("Fechar período"), this);
        m_newButton->setIconName(QStringLiteral("lock_clock"));
        connect(m_newButton, &MaterialButton::clicked, this, [this] { pickPeriod(); });
    }

    // Pulling the list down is a touch gesture; the keyboard reads again with F5.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // With this context, F5 fires only while focus is on this page or one of its children.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    load();
}

ClosingsPage::~ClosingsPage() = default;

bool ClosingsPage::mayClose() const
{
    return m_session.hasPermission(QStringLiteral("perform_closing"));
}

void ClosingsPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The floating button is placed again on every resize, so it follows the page's size.
    placeNewButton();
}

void ClosingsPage::placeNewButton()
{
    if (!m_newButton)
        return;
    placeFloatingButton(m_newButton);
}

QCoro::Task<void> ClosingsPage::load()
{
    // The QPointer turns null if the page is destroyed during an await; every await below is
    // followed by a check before members are touched.
    QPointer<ClosingsPage> self(this);
    // A local copy of the shared repository keeps it alive in the frame even if the page is
    // destroyed mid-call.
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    m_loading = true;
    m_list->setLoading(true);
    m_body->setCurrentWidget(m_list);
    QList<FinancialClosing> closings;
    auto task = repository->listClosings();
    // run fills the local closings. They replace m_closings only when the outcome is neither Stale
    // nor Failed.
    const PageLoad::Outcome outcome = co_await m_loads->run(std::move(task), repository, closings);
    // On Stale, m_loading and the list's loading state stay set, and loaded is not emitted.
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    m_loading = false;
    m_list->setLoading(false);
    // On failure m_closings keeps the previous list, and closings() still returns it while the
    // error view shows.
    if (outcome == PageLoad::Outcome::Failed) {
        m_body->setCurrentWidget(m_errorView);
    } else {
        m_closings = std::move(closings);
        std::vector<ListItem> rows;
        rows.reserve(size_t(m_closings.size()));
        // Whether rows get the undo button follows the permission at the time of this load.
        const bool reversible = mayClose();
        for (const FinancialClosing &closing : std::as_const(m_closings))
            rows.push_back(closing_rows::closingRow(closing, reversible));
        m_list->setItems(std::move(rows));
    }
    // Emitted after success and after failure, but not when the outcome was Stale or the page was
    // destroyed.
    emit loaded();
}

QCoro::Task<void> ClosingsPage::pickPeriod()
{
    QPointer<ClosingsPage> self(this);
    const QDate today = QDate::currentDate();
    // The picker allows days from January 1st five years back up to today. In year Y it opens at
    // January 1st of Y−5.
    const QDate first(today.year() - 5, 1, 1);
    const std::optional<DateRange> range
        = co_await DateRangePickerDialog::pick(this, std::nullopt, first, today);
    // A cancelled picker gives no range; an invalid range is dropped as well, with nothing sent.
    if (!self || !range || !range->isValid())
        co_return;
    co_await closePeriod(range->start, range->end);
}

QCoro::Task<void> ClosingsPage::closePeriod(QDate first, QDate last)
{
    QPointer<ClosingsPage> self(this);
    // Checked here too because closePeriod is public and can be called without the button.
    if (!mayClose())
        co_return;
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    const QPair<QDateTime, QDateTime> period = closing_rows::closingPeriod(first, last);
    auto work = createClosing(repository, period.first, period.second);
    const PageWrite::Outcome outcome
        = co_await m_writes->run(std::move(work), repository, PageWrite::When::Never);
    // Any outcome but Succeeded returns without a message or a reload.
    if (!self || outcome != PageWrite::Outcome::Succeeded)
        co_return;
    SnackBar::showMessage(this, QStringLiteral("Fechamento criado."));
    co_await load();
}

QCoro::Task<void> ClosingsPage::reverse(QString closingId)
{
    QPointer<ClosingsPage> self(this);
    if (!mayClose())
        co_return;
    auto *dialog = new JustificationDialog(
        this, QStringLiteral("Estornar fechamento"),
        QStringLiteral("O fechamento será desfeito e o período voltará a aceitar correções e "
                       "estornos."),
        QStringLiteral("Estornar"));
    dialog->reasonField()->setLabel(QStringLiteral("Justificativa (obrigatória)"));
    // The dialog is set to need at least justificationMinimum characters. An invalid answer (no
    // justification given) ends without a write.
    dialog->setMinimumLength(justificationMinimum);
    const QVariant answer = co_await dialog->open();
    if (!self || !answer.isValid())
        co_return;
    const std::shared_ptr<FinancialRepository> repository = m_repository;
    auto work = reverseClosing(repository, closingId, answer.toString());
    // Unlike closePeriod, no When is passed and no reload follows here; what happens after the
    // write is up to PageWrite's defaults and the load it was given.
    co_await m_writes->run(std::move(work), repository);
}
