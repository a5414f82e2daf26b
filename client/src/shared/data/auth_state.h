#pragma once

#include "shared/data/auth_session.h"

#include <optional>

enum class AuthChangeEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
};

// One event of the authentication stream: what happened and the session after it.
struct AuthState
{
    AuthChangeEvent event = AuthChangeEvent::InitialSession;
    std::optional<AuthSession> session;
};
