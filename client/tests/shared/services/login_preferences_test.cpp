/*
 * Tests LoginPreferences loading from and saving to QSettings INI files in a temporary directory.
 * A first run with no keys gives keepLoggedIn true, biometrics off and no remembered e-mail.
 * Saving trims the e-mail, and when it is absent or blank the key is removed rather than written
 * empty, which replaces or clears an e-mail stored earlier.
 */
#include "shared/services/login_preferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Lets std::optional<QString> be used as a QTest data column.
Q_DECLARE_METATYPE(std::optional<QString>)

// What the sign-in page keeps on the computer, and the defaults of a first run.
class LoginPreferencesTest : public QObject
{
    Q_OBJECT

private slots:
    void absentKeysGiveTheDefaults();
    void savedValuesAreReadBack_data();
    void savedValuesAreReadBack();

private:
    QTemporaryDir m_directory;
};

void LoginPreferencesTest::absentKeysGiveTheDefaults()
{
    // The file does not exist yet, so every key is absent.
    QSettings settings(m_directory.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    const LoginPreferences preferences = LoginPreferences::load(settings);
    QVERIFY(preferences.keepLoggedIn);
    QVERIFY(!preferences.useBiometrics);
    QCOMPARE(preferences.rememberedEmail, std::nullopt);
}

void LoginPreferencesTest::savedValuesAreReadBack_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<std::optional<QString>>("email");
    QTest::addColumn<std::optional<QString>>("stored");

    // A surrounding-space e-mail is stored trimmed. No e-mail, or one made only of spaces, removes
    // the stored one.
    QTest::newRow("email-trimmed") << false << std::optional<QString>(" ana@loja.com ")
                                   << std::optional<QString>("ana@loja.com");
    QTest::newRow("none-removes") << true << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("blank-removes")
        << true << std::optional<QString>("   ") << std::optional<QString>();
}

void LoginPreferencesTest::savedValuesAreReadBack()
{
    QFETCH(bool, keep);
    QFETCH(std::optional<QString>, email);
    QFETCH(std::optional<QString>, stored);

    QSettings settings(m_directory.filePath(QStringLiteral("saved.ini")), QSettings::IniFormat);
    // An e-mail from an earlier sign-in, which the save must replace or remove.
    settings.setValue(QStringLiteral("login_remembered_email"), QStringLiteral("antigo@loja.com"));

    LoginPreferences preferences;
    preferences.keepLoggedIn = keep;
    // Set to true in every row, while keepLoggedIn varies, so the two flags are saved and read
    // independently.
    preferences.useBiometrics = true;
    preferences.rememberedEmail = email;
    preferences.save(settings);

    const LoginPreferences loaded = LoginPreferences::load(settings);
    QCOMPARE(loaded.keepLoggedIn, keep);
    QVERIFY(loaded.useBiometrics);
    QCOMPARE(loaded.rememberedEmail, stored);
    // The key is present only when an e-mail is kept, so a blank or missing e-mail deletes the
    // earlier value instead of leaving it.
    QCOMPARE(settings.contains(QStringLiteral("login_remembered_email")), stored.has_value());
}

QTEST_GUILESS_MAIN(LoginPreferencesTest)
#include "login_preferences_test.moc"
