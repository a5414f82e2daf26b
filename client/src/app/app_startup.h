#pragma once

#include "shared/data/supabase_client.h"

#include <QCoroTask>

class QApplication;

// The program's start-up after the toolkit exists, in its fixed order: open the backend
// client, check the version, then open the window. Nothing is shown when the backend client
// cannot be opened.
class AppStartup
{
public:
    // Opens the backend client. On failure writes the log line
    // "Falha ao inicializar o Supabase: {erro}" and rethrows.
    static QCoro::Task<void> initializeBackend(SupabaseClientOptions options = {});

    // The whole start-up and the event loop; returns the exit status (1 when the backend
    // client could not be opened).
    static int run(QApplication &app);

    // `vendimo --gallery`: the kit gallery instead of the program; needs no backend.
    static int runGallery(QApplication &app);
};
