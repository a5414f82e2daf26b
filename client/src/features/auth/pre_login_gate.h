#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class AuthRepository;
class QStackedLayout;
class SessionProvider;

// What a signed-out user meets: "Verificando..." while the maintenance switch is read, then the
// maintenance page (whose reload repeats this check) or the sign-in page. A failed check lets
// the user through to the sign-in page.
class PreLoginGate : public QWidget
{
    Q_OBJECT

public:
    // `waitingPage` makes the page shown while the switch is read.
    PreLoginGate(AuthRepository &auth, SessionProvider &sessions,
                 std::function<QWidget *(const QString &message)> waitingPage,
                 QWidget *parent = nullptr);
    ~PreLoginGate() override;

    QWidget *content() const { return m_content; }
    // Never throws.
    QCoro::Task<void> check();

signals:
    void contentChanged(QWidget *content);

private:
    void setContent(QWidget *content);
    void onReload();

    AuthRepository &m_auth;
    SessionProvider &m_sessions;
    std::function<QWidget *(const QString &message)> m_waitingPage;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_content = nullptr;
    bool m_checking = false;
};
