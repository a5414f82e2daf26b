#pragma once

#include "features/auth/second_ticker.h"

#include <QObject>
#include <QString>

#include <memory>

// Limits how often an e-mail code can be sent again. After each code the resend button waits
// 60 seconds; the first code and two resends pass, and the third resend attempt starts a
// two-minute wait instead. Sign-up and password recovery each own one for their code step.
class ResendCodeController : public QObject
{
    Q_OBJECT

public:
    static constexpr int resendIntervalSeconds = 60;
    static constexpr int blockSeconds = 120;
    // Codes that pass before the wait: the first one and two resends.
    static constexpr int sendsBeforeBlock = 3;

    explicit ResendCodeController(std::unique_ptr<SecondTicker> ticker = SecondTicker::create(),
                                  QObject *parent = nullptr);
    ~ResendCodeController() override;

    int sends() const { return m_sends; }
    int secondsLeft() const { return m_secondsLeft; }
    bool isBlocked() const { return m_blocked; }
    // The count is over and the sends are used up: the next attempt must wait.
    bool exhausted() const;
    QString buttonLabel() const;

    // A code went out: one more send, then the 60-second wait.
    void notifySent();
    // Starts the two-minute wait and forgets the sends.
    void block();
    // Back to the start, for another e-mail address.
    void reset();

    // The resend button was pressed while the count is over. False when the sends are used up;
    // the two-minute wait has then started and blockedMessage() is what to show.
    bool claimResend();
    static QString blockedMessage();

signals:
    void changed();

private:
    void startCount(int seconds);
    void tick();

    std::unique_ptr<SecondTicker> m_ticker;
    int m_sends = 0;
    int m_secondsLeft = 0;
    bool m_blocked = false;
};
