#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

class CircularProgress;
class PhotoStorage;

// A person's round picture, read through a signed address. Addresses are cached for the whole
// run, so the same photo in the shell, lists and the profile costs one request.
class UserAvatar : public QWidget
{
    Q_OBJECT

public:
    UserAvatar(const std::optional<QString> &photoPath, int radius, const QString &fallbackIcon,
               const QString &fallbackAsset = {}, QWidget *parent = nullptr);

    void setPhotoPath(const std::optional<QString> &photoPath);
    void setStorage(PhotoStorage *storage);

    bool isLoading() const { return m_loading; }
    const QImage &picture() const { return m_picture; }

    // Path → signed address, never cleared within a run (addresses last seven days).
    static QHash<QString, QString> &addressCache();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> resolve(QString path);
    static QCoro::Task<QImage> sharedPicture(QString path, PhotoStorage &storage);
    PhotoStorage &storage() const;

    QString m_path;
    int m_radius;
    QString m_fallbackIcon;
    QPixmap m_fallbackAsset;
    PhotoStorage *m_storage = nullptr;
    QImage m_picture;
    bool m_loading = false;
    CircularProgress *m_progress = nullptr;
};
