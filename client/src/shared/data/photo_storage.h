#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// The picture files of the photo bucket, as the photo widgets use them; tests substitute their own.
class PhotoStorage
{
public:
    virtual ~PhotoStorage() = default;

    // Never overwrites: a file already at the path is an error. Returns the stored path.
    virtual QCoro::Task<QString> upload(QByteArray bytes, QString contentType, QString path) = 0;
    // An address that reads the file for seven days.
    virtual QCoro::Task<QString> signedUrl(QString path) = 0;
    virtual QCoro::Task<void> remove(QString path) = 0;
};
