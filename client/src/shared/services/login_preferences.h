#pragma once

#include <QString>

#include <optional>

class QSettings;

// What the sign-in page keeps on this computer between runs: whether the session survives a
// restart, the biometrics flag (always written off by the password sign-in) and the e-mail to
// fill in next time.
class LoginPreferences
{
public:
    bool keepLoggedIn = true;
    bool useBiometrics = false;
    std::optional<QString> rememberedEmail;

    // From the program's settings store, with the defaults for absent keys.
    static LoginPreferences load();
    static LoginPreferences load(const QSettings &settings);
    // Writes both flags; the trimmed e-mail when not empty, else removes the e-mail key.
    void save() const;
    void save(QSettings &settings) const;
};
