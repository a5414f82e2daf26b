/*
 * Reads and writes the sign-in preferences under three fixed keys. The parameterless load and save
 * open the program's default QSettings store and forward to the overloads that take a store, so a
 * caller can pass its own. The e-mail is trimmed on both paths, and an empty one is never kept.
 */
#include "shared/services/login_preferences.h"

#include <QSettings>

namespace {

const QString keepLoggedInKey = QStringLiteral("login_keep_logged_in");
const QString useBiometricsKey = QStringLiteral("login_use_biometrics");
const QString rememberedEmailKey = QStringLiteral("login_remembered_email");

} // namespace

LoginPreferences LoginPreferences::load()
{
    const QSettings settings;
    return load(settings);
}

LoginPreferences LoginPreferences::load(const QSettings &settings)
{
    LoginPreferences preferences;
    // Absent keys give keepLoggedIn true and useBiometrics false, the same values a fresh object's
    // fields hold.
    preferences.keepLoggedIn = settings.value(keepLoggedInKey, true).toBool();
    preferences.useBiometrics = settings.value(useBiometricsKey, false).toBool();
    // A stored blank or whitespace-only e-mail reads back as no remembered e-mail.
    const QString email = settings.value(rememberedEmailKey).toString().trimmed();
    if (!email.isEmpty())
        preferences.rememberedEmail = email;
    return preferences;
}

void LoginPreferences::save() const
{
    QSettings settings;
    save(settings);
}

void LoginPreferences::save(QSettings &settings) const
{
    settings.setValue(keepLoggedInKey, keepLoggedIn);
    settings.setValue(useBiometricsKey, useBiometrics);
    const QString email = rememberedEmail.value_or(QString()).trimmed();
    if (email.isEmpty())
        settings.remove(rememberedEmailKey);
    else
        settings.setValue(rememberedEmailKey, email);
    // sync writes the store out now rather than leaving it to QSettings' later flush.
    settings.sync();
}
