#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// Keeps the auth session's secrets between runs: in the system keychain when one answers in
// time, else in a file only the user can read (0600 in a 0700 directory). The keychain's own
// plain-text fallback is never used. Operations run one at a time, in call order.
class SessionStore : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool useKeychain = true;
        QString keychainService = QStringLiteral("Vendimo");
        // Where the user-only files go; empty means the application data location.
        QString directory;
        std::chrono::milliseconds keychainTimeout{1500};
    };

    explicit SessionStore(Options options, QObject *parent = nullptr);

    QCoro::Task<std::optional<QByteArray>> load(QString key);
    QCoro::Task<void> save(QString key, QByteArray value);
    QCoro::Task<void> remove(QString key);

    // The file that holds the value of key when the keychain is not used.
    QString filePath(const QString &key) const;
    bool keychainUsable() const { return m_keychainUsable; }

signals:
    void released();

private:
    class Turn;
    struct Stored
    {
        qint64 savedAt = 0;
        QByteArray value;
    };

    QCoro::Task<void> acquire();
    void release();

    QCoro::Task<std::optional<QByteArray>> keychainRead(QString key);
    QCoro::Task<bool> keychainWrite(QString key, QByteArray data);
    QCoro::Task<void> keychainDelete(QString key);
    std::optional<QByteArray> fileRead(const QString &key) const;
    bool fileWrite(const QString &key, const QByteArray &data) const;
    void fileRemove(const QString &key) const;

    static QByteArray wrap(const QByteArray &value);
    static std::optional<Stored> unwrap(const QByteArray &data);

    Options m_options;
    bool m_keychainUsable;
    bool m_busy = false;
};
