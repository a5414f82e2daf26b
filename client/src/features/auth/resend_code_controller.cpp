/*
 * Counts code sends and runs a countdown on a SecondTicker. Each tick lowers secondsLeft and emits
 * changed, so the page can refresh the button label. Once the sends are used up, claimResend
 * starts a longer blocked countdown.
 */
#include "features/auth/resend_code_controller.h"

ResendCodeController::ResendCodeController(std::unique_ptr<SecondTicker> ticker, QObject *parent)
    : QObject(parent)
    , m_ticker(std::move(ticker))
{}

// The ticker is stopped first, so no tick reaches this controller while it is being destroyed.
ResendCodeController::~ResendCodeController()
{
    m_ticker->stop();
}

bool ResendCodeController::exhausted() const
{
    // For example, after three notifySent calls and the 60 seconds running out, sends is 3 and
    // secondsLeft is 0, so this is true.
    return m_secondsLeft == 0 && m_sends >= sendsBeforeBlock;
}

QString ResendCodeController::buttonLabel() const
{
    if (m_secondsLeft < 1)
        return QStringLiteral("Reenviar código");
    if (!m_blocked)
        return QStringLiteral("Reenviar em %1s").arg(m_secondsLeft);
    // While blocked, 75 seconds left reads as "Aguarde 1:15" and 5 seconds reads as "Aguarde
    // 0:05".
    return QStringLiteral("Aguarde %1:%2")
        .arg(m_secondsLeft / 60)
        .arg(m_secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

void ResendCodeController::notifySent()
{
    ++m_sends;
    startCount(resendIntervalSeconds);
}

void ResendCodeController::block()
{
    m_blocked = true;
    m_sends = 0;
    startCount(blockSeconds);
}

void ResendCodeController::reset()
{
    m_ticker->stop();
    m_sends = 0;
    m_secondsLeft = 0;
    m_blocked = false;
    emit changed();
}

bool ResendCodeController::claimResend()
{
    if (!exhausted())
        return true;
    block();
    return false;
}

QString ResendCodeController::blockedMessage()
{
    return QStringLiteral("Muitas tentativas de envio. Aguarde 2 minutos para tentar novamente.");
}

void ResendCodeController::startCount(int seconds)
{
    m_ticker->stop();
    m_secondsLeft = seconds;
    emit changed();
    m_ticker->start([this] { tick(); });
}

void ResendCodeController::tick()
{
    if (m_secondsLeft > 0)
        --m_secondsLeft;
    if (m_secondsLeft == 0) {
        m_ticker->stop();
        // Reaching zero ends both the countdown and any block, so the next label is the plain
        // resend text.
        m_blocked = false;
    }
    emit changed();
}
