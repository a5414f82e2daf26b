#pragma once

#include <QWidget>

#include <functional>

class MaterialButton;
class QLabel;

// Stops everyone while the operator has switched maintenance on: the operator's message and a
// "Recarregar" that repeats whichever check led here (the signed-out check or the session).
class MaintenanceBlockedPage : public QWidget
{
    Q_OBJECT

public:
    MaintenanceBlockedPage(const QString &message, std::function<void()> reload,
                           QWidget *parent = nullptr);

    QString message() const;
    MaterialButton *reloadButton() const { return m_reload; }

private:
    QLabel *m_message = nullptr;
    MaterialButton *m_reload = nullptr;
    std::function<void()> m_onReload;
};
