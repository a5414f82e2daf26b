#pragma once

#include "shared/widgets/thumbnail_source.h"

#include <QCoroTask>

// The program's pictures for lists: storage paths of the photos bucket, read through its public
// address with the photo widgets' own loader (one network manager, decoded pictures cached).
// Paths under "assets/" name the program's own placeholder pictures.
class PhotoThumbnailSource : public ThumbnailSource
{
    Q_OBJECT

public:
    using ThumbnailSource::ThumbnailSource;

    void request(const QString &path) override;

private:
    QCoro::Task<void> load(QString path);
};
