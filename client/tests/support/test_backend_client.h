#pragma once

// Helpers for client tests that talk to the test backend (ctest fixture "backend").

#include "app/config/app_environment_config.h"
#include "shared/data/supabase_client.h"

#include "test_backend.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <stdexcept>

namespace testsupport {

inline QString backendUrl()
{
    return QString::fromStdString(vendimo::test::TestBackend::get().url);
}

inline QString backendAnonKey()
{
    return QString::fromStdString(vendimo::test::TestBackend::get().anonKey);
}

// The program's environment settings pointed at the test backend.
inline void useTestBackend()
{
    AppEnvironmentConfig::setRuntimeValues(backendUrl(), backendAnonKey());
}

// A client whose session lives only in a file of its own: tests never share a session, and
// never touch the computer's keychain.
inline SupabaseClientOptions isolatedOptions(const QString &sessionDirectory,
                                             const QString &storageKey)
{
    SupabaseClientOptions options;
    options.useSystemKeychain = false;
    options.sessionDirectory = sessionDirectory;
    options.storageKey = storageKey;
    return options;
}

inline QString uniqueEmail(const QString &tag)
{
    return tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12)
           + QStringLiteral("@example.com");
}

// The 6-digit code of the newest message for the address, written after `since`.
inline QString waitForCode(const QString &email, const QDateTime &since, int timeoutMs = 10000)
{
    const QString outboxPath = QString::fromStdString(vendimo::test::TestBackend::get().outbox);
    static const QRegularExpression codeLine(QStringLiteral("Vendimo: (\\d{6})"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // A fresh QDir each time: a QDir keeps the listing it read first.
        const QDir outbox(outboxPath);
        const QFileInfoList files = outbox.entryInfoList({QStringLiteral("*.eml")}, QDir::Files,
                                                         QDir::Time);
        for (const QFileInfo &info : files) {
            if (info.lastModified().addSecs(1) < since)
                continue;
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            if (!text.contains(email, Qt::CaseInsensitive))
                continue;
            const QRegularExpressionMatch match = codeLine.match(text);
            if (match.hasMatch())
                return match.captured(1);
        }
        QThread::msleep(50);
    }
    throw std::runtime_error("no code e-mail for " + email.toStdString());
}

inline std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace testsupport
