#pragma once

#include <QWidget>

#include <functional>

class MaterialButton;
class QLabel;

// The body of a page whose load failed: a crossed-out cloud, the message in the error colour
// and the filled button "Tentar novamente" that runs the page's retry.
class LoadErrorView : public QWidget
{
    Q_OBJECT

public:
    explicit LoadErrorView(const QString &message, std::function<void()> onRetry = {},
                           QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;
    MaterialButton *retryButton() const { return m_retryButton; }

signals:
    void retryRequested();

private:
    QLabel *m_icon;
    QLabel *m_message;
    MaterialButton *m_retryButton;
    std::function<void()> m_onRetry;
};
