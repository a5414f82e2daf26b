#pragma once

#include "shared/data/supabase_client.h"

#include <QCoroTask>

// Holds the program's one backend client, opened at start-up from the environment settings.
class SupabaseBootstrap
{
public:
    // Validates the settings, opens the client (PKCE, persisted session) and restores the
    // session. Throws StateError when the settings are invalid. A second call keeps the
    // client already opened.
    static QCoro::Task<void> initialize(SupabaseClientOptions options = {});

    // Throws StateError "SupabaseBootstrap.initialize() não foi chamado." before initialize
    // has completed.
    static SupabaseClient &client();
    static bool isInitialized();

    // Closes the client (tests and shutdown); the next initialize opens a new one.
    static void reset();
};
