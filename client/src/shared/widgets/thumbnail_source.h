#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// Where a list gets the pictures of its rows: asked once per path, it answers later with
// loaded() or failed() for that path. The program's source reads the photos bucket; tests and
// the kit gallery give a local one.
class ThumbnailSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts loading `path`. The answer may come from inside this call or from the event loop.
    virtual void request(const QString &path) = 0;

signals:
    void loaded(const QString &path, const QImage &image);
    void failed(const QString &path);
};
