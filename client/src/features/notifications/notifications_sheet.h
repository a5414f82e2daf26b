#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class NotificationsRepository;
class QVBoxLayout;

// The content of the notices sheet: the standing announcement, then one card per pending notice
// with a button that dismisses it for this user. It loads on opening (with the load time
// limit) and again after each dismissal.
class NotificationsSheet : public QWidget
{
    Q_OBJECT

public:
    NotificationsSheet(std::shared_ptr<NotificationsRepository> repository,
                       std::function<void(int)> onCountChanged, QWidget *parent = nullptr);

    // Opens the sheet over `context`'s window (at most 75 % of its height) and starts loading.
    static NotificationsSheet *showModal(QWidget *context,
                                         std::shared_ptr<NotificationsRepository> repository,
                                         std::function<void(int)> onCountChanged);

    QCoro::Task<void> load();
    QCoro::Task<void> dismiss(QString notificationId);

    bool isLoading() const { return m_loading; }
    // Titles of the cards on show, the announcement's "Comunicado" first.
    QStringList cardTitles() const;

signals:
    void loaded();

private:
    void clearBody();
    void showMessage(const QString &text);
    void onDismissClicked(const QString &notificationId);
    void onRetry();

    std::shared_ptr<NotificationsRepository> m_repository;
    // Told the pending count after a dismissal, from the reload that follows it.
    std::function<void(int)> m_onCountChanged;
    std::optional<int> m_pendingCount;
    QVBoxLayout *m_body = nullptr;
    QStringList m_cardTitles;
    bool m_loading = false;
};
