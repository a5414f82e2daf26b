#pragma once

class QCoreApplication;

// Brazilian Portuguese for the whole program: the default locale (month and day names, number
// formats) and Qt's own translations of its built-in texts (standard buttons, text editing
// menus), so that everything the toolkit draws by itself speaks Portuguese too.
class AppLocale
{
public:
    // Safe to call more than once; the translator lives as long as `app`. False when Qt's
    // translation file could not be loaded (the texts then stay in English).
    static bool install(QCoreApplication &app);
};
