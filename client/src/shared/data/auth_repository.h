#pragma once

#include "shared/data/auth_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// What the access pages need of authentication; pages and tests depend on this interface.
class AuthRepository
{
public:
    virtual ~AuthRepository() = default;

    virtual QCoro::Task<void> signInWithPassword(QString email, QString password) = 0;
    // Removes the session from this computer.
    virtual QCoro::Task<void> signOut() = 0;
    virtual std::optional<AuthUser> currentUser() const = 0;
    // Every authentication event while receiver lives; a new listener first gets the latest.
    virtual QMetaObject::Connection authStateChanges(
        QObject *receiver, std::function<void(const AuthState &)> handler) = 0;
    // The current user's metadata asks for a new password.
    virtual bool mustChangePassword() const = 0;
    // Sends a 6-digit code. createAccount false creates no account for an unknown address;
    // data becomes the user's metadata.
    virtual QCoro::Task<void> requestOtp(QString email, bool createAccount = true,
                                         std::optional<QJsonObject> data = std::nullopt) = 0;
    // Signs the user in when the code is right.
    virtual QCoro::Task<void> verifyOtp(QString email, QString code) = 0;
    // Sets the password and clears the "must change password" mark in the same update.
    virtual QCoro::Task<void> setPassword(QString password) = 0;
    virtual QCoro::Task<void> updateUserData(QJsonObject data) = 0;
};
