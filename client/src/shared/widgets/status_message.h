#pragma once

#include <QLabel>

// The line under a form that reports how its last action went: errors in the error
// colour, other news in `neutralColor`; hidden while empty.
class StatusMessage : public QLabel
{
    Q_OBJECT

public:
    explicit StatusMessage(QRgb neutralColor, QWidget *parent = nullptr);

    void showMessage(const QString &message, bool isError);
    void clearMessage();

    QString message() const;
    bool isError() const { return m_isError; }

private:
    QRgb m_neutralColor;
    bool m_isError = false;
};
