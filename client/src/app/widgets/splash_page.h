#pragma once

#include "app/widgets/cover_pixmap.h"

#include <QWidget>

class CircularProgress;
class QLabel;

// The full-window waiting page: the splash picture covering the window, and centred on it a
// white progress circle with one line of text under it ("Verificando...", "Carregando
// sessão...").
class SplashPage : public QWidget
{
    Q_OBJECT

public:
    explicit SplashPage(const QString &message = {}, QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &message);

    CircularProgress *progress() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CoverPixmap m_picture;
    CircularProgress *m_progress = nullptr;
    QLabel *m_message = nullptr;
};
