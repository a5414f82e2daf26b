#pragma once

#include "features/tutorial/tutorial_overlay.h"
#include "features/tutorial/tutorial_steps.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class Navigator;
class TutorialRepository;

// The guided tour's state: whether it runs, whether it was started by the user, the welcome
// card, the current step and the shell destination it shows. The overlay follows changed().
// It starts by itself once per user; only such automatic tours are remembered in the backend,
// so a replay from the profile never marks anything.
class TutorialController : public QObject
{
    Q_OBJECT

public:
    using NavigatorLookup = std::function<Navigator *()>;

    // Without a repository one over the program's backend client is used; without a lookup,
    // the root navigator.
    explicit TutorialController(std::shared_ptr<TutorialRepository> repository = nullptr,
                                NavigatorLookup navigator = {}, QObject *parent = nullptr);
    ~TutorialController() override;

    bool isRunning() const { return m_running; }
    bool isManual() const { return m_manual; }
    bool isWelcomeShown() const { return m_welcomeShown; }
    int stepIndex() const { return m_stepIndex; }
    const TutorialStep &currentStep() const;
    std::optional<TutorialScreen> currentScreen() const { return m_screen; }
    bool isOverlayPushed() const { return !m_overlay.isNull(); }
    TutorialOverlay *overlay() const { return m_overlay; }

    void registerShell(std::function<void()> openProfile, std::function<void(int)> selectPosition);
    // The same, removed again when `owner` goes, unless another shell has registered since.
    void registerShell(QObject *owner, std::function<void()> openProfile,
                       std::function<void(int)> selectPosition);
    void unregisterShell();
    void openProfile() const;

    // Never throws: a failed read simply leaves the tour closed.
    QCoro::Task<void> tryAutoStart();
    void startManual();
    void begin();
    void next();
    void goTo(int index);
    void skip();
    void finish();

signals:
    void changed();

private:
    void start(bool automatic);
    void applyScreen(TutorialScreen screen);
    void close(bool completed);
    void revealTargetLater();
    QCoro::Task<void> markSeen();

    std::shared_ptr<TutorialRepository> m_repository;
    NavigatorLookup m_navigator;
    std::function<void()> m_openProfile;
    std::function<void(int)> m_selectPosition;
    QPointer<TutorialOverlay> m_overlay;
    const QObject *m_shellOwner = nullptr;
    std::optional<TutorialScreen> m_screen;
    bool m_running = false;
    bool m_manual = false;
    bool m_welcomeShown = false;
    // Set while the backend is asked, so two shells shown at once cannot start two tours.
    bool m_checking = false;
    int m_stepIndex = 0;
};
