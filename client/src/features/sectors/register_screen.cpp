/*
 * Builds the shared frame of a register screen: an app bar over a stacked body with three pages, a
 * centered progress circle, the failed-load view and a scroll area holding the section column.
 * Subclasses add their sections, call showLoading before reading and pass the read's outcome to
 * rowsCame. On success they fill their sections and call showSections. Writes go through a
 * PageWrite that reloads through the subclass's load and reports actionFinished.
 */
#include "features/sectors/register_screen.h"

#include "features/sectors/register_section.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/load_error_view.h"

#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These are indices into the stack, and their order matches the addWidget calls in the
// constructor. Reordering either one would show the wrong page.
enum Body { Loading, Failed, Sections };

} // namespace

RegisterScreen::RegisterScreen(const QString &title, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(title, this));

    m_stack = new QStackedWidget(this);
    auto *progress = new CircularProgress;
    progress->setDiameter(40);
    auto *loadingPage = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(loadingPage);
    // Retry in the error view starts a fresh load.
    m_error = new LoadErrorView(QString(), [this] { load(); });
    m_stack->addWidget(m_error);
    m_loads = new PageLoad(this, m_error);
    // The lambda returns the load task instead of discarding it, so the write cycle receives the
    // reload as a task.
    m_writes = new PageWrite(this, [this] { return load(); });
    connect(m_writes, &PageWrite::finished, this, &RegisterScreen::actionFinished);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sections sit on the page's own background.
    scroll->viewport()->setAutoFillBackground(false);
    m_sections = new QWidget;
    m_sections->setAutoFillBackground(false);
    auto *body = new QVBoxLayout(m_sections);
    body->setContentsMargins(16, 16, 16, 24);
    body->setSpacing(24);
    // This stretch is the layout's last item and keeps the sections packed at the top; addSection
    // depends on it staying last.
    body->addStretch(1);
    scroll->setWidget(m_sections);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    // The desktop's pull-to-refresh.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
}

void RegisterScreen::addSection(RegisterSection *section)
{
    // The cast relies on the layout the constructor installed on m_sections.
    auto *body = static_cast<QVBoxLayout *>(m_sections->layout());
    // Above the closing stretch.
    body->insertWidget(body->count() - 1, section);
}

void RegisterScreen::showLoading()
{
    m_loading = true;
    m_stack->setCurrentIndex(Loading);
}

bool RegisterScreen::rowsCame(PageLoad::Outcome outcome)
{
    // A stale outcome leaves m_loading and the stack unchanged and emits nothing, because a newer
    // load is still on its way.
    if (outcome == PageLoad::Outcome::Stale)
        return false;
    if (outcome == PageLoad::Outcome::Failed) {
        m_loading = false;
        m_stack->setCurrentIndex(Failed);
        // loaded is emitted for failures too, so listeners hear of every load that ends.
        emit loaded();
        return false;
    }
    return true;
}

void RegisterScreen::showSections()
{
    m_loading = false;
    m_stack->setCurrentIndex(Sections);
    emit loaded();
}

QCoro::Task<void> RegisterScreen::write(QCoro::Task<void> work,
                                        std::shared_ptr<const void> repository)
{
    // The repository pointer goes along with the work so it can outlive this screen during a
    // write.
    co_await m_writes->run(std::move(work), std::move(repository));
}
