#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>

class ThumbnailSource;

// The small square pictures of a list's rows, by path: each path is asked of the source once,
// and what arrives is kept already cut and scaled to the square the rows show (the most recent
// few megabytes of them), so painting a row never decodes or scales.
class ThumbnailCache : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailCache(QObject *parent = nullptr);

    // The source is not owned; replacing it forgets what the old one answered.
    void setSource(ThumbnailSource *source);
    ThumbnailSource *source() const;

    // The picture of `path` covering a square of `side` device pixels, or a null pixmap while
    // it loads (the first call asks the source) or when it could not be read.
    QPixmap thumbnail(const QString &path, int side);
    bool hasFailed(const QString &path) const;

    // Forgets every picture and failure, so the next paint asks again (after a photo changed).
    void clear();

signals:
    // A picture arrived or failed: rows showing `path` should paint again.
    void thumbnailChanged(const QString &path);

private:
    void onLoaded(const QString &path, const QImage &image);
    void onFailed(const QString &path);

    QPointer<ThumbnailSource> m_source;
    // Cut and scaled pictures, costed in kilobytes.
    QCache<QString, QPixmap> m_pixmaps;
    // Side wanted for each path still loading.
    QHash<QString, int> m_pending;
    QSet<QString> m_failed;
};
