#pragma once

#include "shared/errors/app_failure.h"

#include <QWidget>

#include <functional>
#include <optional>

class MaterialButton;
class QLabel;

// Shown when the signed-in user's session could not be loaded: the failure's message, a retry
// and a way out to another account.
class SessionErrorPage : public QWidget
{
    Q_OBJECT

public:
    SessionErrorPage(const std::optional<AppFailure> &failure, std::function<void()> retry,
                     std::function<void()> otherAccount, QWidget *parent = nullptr);

    QString message() const;
    QString iconName() const { return m_iconName; }
    MaterialButton *retryButton() const { return m_retry; }
    MaterialButton *otherAccountButton() const { return m_otherAccount; }

private:
    QLabel *m_message = nullptr;
    MaterialButton *m_retry = nullptr;
    MaterialButton *m_otherAccount = nullptr;
    QString m_iconName;
    std::function<void()> m_onRetry;
    std::function<void()> m_onOtherAccount;
};
