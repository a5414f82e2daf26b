/*
 * Runs the guided tour: start() opens it with a welcome card when automatic, next() and goTo()
 * move through tutorialSteps(), and close() ends it through skip or finish. Each step switches the
 * shell through the selectPosition callback a shell registers, then the overlay, created on the
 * navigator at start and deleted at close, is told to reveal the step's control after one
 * event-loop turn. changed() is emitted on every state change and the overlay relayouts from it.
 * Only tours started by tryAutoStart are recorded as seen in the repository.
 */
#include "features/tutorial/tutorial_controller.h"

#include "features/tutorial/tutorial_overlay.h"
#include "features/tutorial/tutorial_repository.h"
#include "shared/navigation/app_navigation.h"
#include "shared/navigation/navigator.h"

#include <QTimer>

TutorialController::TutorialController(std::shared_ptr<TutorialRepository> repository,
                                       NavigatorLookup navigator, QObject *parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<TutorialRepository>())
    , m_navigator(navigator ? std::move(navigator)
                            : NavigatorLookup([] { return AppNavigation::navigator(); }))
{}

TutorialController::~TutorialController()
{
    // The overlay's parent is the navigator, not this object, so it is deleted here; the QPointer
    // is null when it is already gone.
    delete m_overlay;
}

const TutorialStep &TutorialController::currentStep() const
{
    // at() requires a valid index; start, goTo and close keep m_stepIndex inside tutorialSteps().
    return tutorialSteps().at(m_stepIndex);
}

void TutorialController::registerShell(std::function<void()> openProfile,
                                       std::function<void(int)> selectPosition)
{
    // A plain registration clears the owner, so an earlier owner's destroyed handler no longer
    // unregisters the new callbacks.
    m_shellOwner = nullptr;
    m_openProfile = std::move(openProfile);
    m_selectPosition = std::move(selectPosition);
}

void TutorialController::registerShell(QObject *owner, std::function<void()> openProfile,
                                       std::function<void(int)> selectPosition)
{
    registerShell(std::move(openProfile), std::move(selectPosition));
    m_shellOwner = owner;
    // The check against m_shellOwner keeps an old owner's destruction from removing a newer
    // shell's callbacks.
    connect(owner, &QObject::destroyed, this, [this, owner] {
        if (m_shellOwner == owner)
            unregisterShell();
    });
}

void TutorialController::unregisterShell()
{
    m_shellOwner = nullptr;
    m_openProfile = nullptr;
    m_selectPosition = nullptr;
}

void TutorialController::openProfile() const
{
    if (m_openProfile)
        m_openProfile();
}

QCoro::Task<void> TutorialController::tryAutoStart()
{
    // A running tour or a read already in flight makes this a no-op.
    if (m_running || m_checking)
        co_return;
    m_checking = true;
    QPointer<TutorialController> self(this);
    const std::shared_ptr<TutorialRepository> repository = m_repository;
    std::optional<bool> done;
    try {
        done = co_await repository->onboardingDone();
    } catch (...) {
        // Not knowing means not interrupting: the tour waits for the next start.
    }
    if (!self)
        co_return;
    m_checking = false;
    // Only a definite "not done" starts the tour; m_running is checked again because a manual
    // start may have come during the await.
    if (done.has_value() && !*done && !m_running)
        start(true);
}

void TutorialController::startManual()
{
    // Without a navigator there is nowhere to put the overlay, so a manual start is refused.
    if (m_running || !m_navigator())
        return;
    start(false);
}

void TutorialController::start(bool automatic)
{
    m_running = true;
    m_manual = !automatic;
    // Only automatic tours open on the welcome card.
    m_welcomeShown = automatic;
    m_stepIndex = 0;
    // m_screen is reset at close, so the first step's screen is always applied on a new start.
    applyScreen(currentStep().screen);
    if (!m_overlay) {
        if (Navigator *navigator = m_navigator()) {
            m_overlay = new TutorialOverlay(this, navigator);
            m_overlay->show();
        }
    }
    revealTargetLater();
    emit changed();
}

void TutorialController::applyScreen(TutorialScreen screen)
{
    if (m_screen == screen)
        return;
    // The shell receives the screen's enum value as an int position.
    if (m_selectPosition)
        m_selectPosition(static_cast<int>(screen));
    m_screen = screen;
}

void TutorialController::begin()
{
    if (!m_running)
        return;
    m_welcomeShown = false;
    emit changed();
}

void TutorialController::next()
{
    if (!m_running)
        return;
    // On the welcome card "next" only leaves the card, landing on step 0 without advancing.
    if (m_welcomeShown) {
        begin();
        return;
    }
    if (m_stepIndex + 1 < tutorialSteps().size())
        goTo(m_stepIndex + 1);
    else
        finish();
}

void TutorialController::goTo(int index)
{
    // Out-of-range indices and calls while closed are ignored.
    if (!m_running || index < 0 || index >= tutorialSteps().size())
        return;
    m_welcomeShown = false;
    m_stepIndex = index;
    applyScreen(currentStep().screen);
    emit changed();
    revealTargetLater();
}

void TutorialController::skip()
{
    close(false);
}

void TutorialController::finish()
{
    close(true);
}

void TutorialController::close(bool completed)
{
    if (!m_running)
        return;
    // Read before m_manual is cleared below.
    const bool automatic = !m_manual;
    m_running = false;
    m_manual = false;
    m_welcomeShown = false;
    m_stepIndex = 0;
    m_screen.reset();
    // The overlay goes with everything opened during the tour (the profile, a sheet).
    delete m_overlay;
    if (Navigator *navigator = m_navigator())
        navigator->popToFirst();
    // Finishing returns the shell to Home; skipping leaves it on the screen the tour last showed.
    if (completed && m_selectPosition)
        m_selectPosition(static_cast<int>(TutorialScreen::Home));
    emit changed();
    // Manual replays are never recorded; markSeen is started without waiting for it.
    if (automatic)
        markSeen();
}

QCoro::Task<void> TutorialController::markSeen()
{
    const std::shared_ptr<TutorialRepository> repository = m_repository;
    try {
        co_await repository->markOnboardingDone();
    } catch (...) {
        // Unrecorded, the tour shows once more at the next start; nothing to tell the user.
    }
}

void TutorialController::revealTargetLater()
{
    // The destination switched above lays itself out in the coming frame; only then does the
    // control have its final place.
    QTimer::singleShot(0, this, [this] {
        if (m_overlay)
            m_overlay->revealTarget();
    });
}
