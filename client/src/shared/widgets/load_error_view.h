#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The body of a page whose load failed: an offline-cloud icon, the message and a button
// "Tentar novamente" that runs the page's retry.
class LoadErrorView : public QWidget
{
    Q_OBJECT

public:
    explicit LoadErrorView(const QString &message, std::function<void()> onRetry = {},
                           QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;
    QPushButton *retryButton() const { return m_retryButton; }

signals:
    void retryRequested();

private:
    QLabel *m_icon;
    QLabel *m_message;
    QPushButton *m_retryButton;
    std::function<void()> m_onRetry;
};
