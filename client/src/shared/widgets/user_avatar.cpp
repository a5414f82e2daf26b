/*
 * Shows a person's round picture. setPhotoPath trims the path, clears the old state and, for a
 * non-empty path, starts resolve, which shows the spinner and awaits sharedPicture. sharedPicture
 * takes the signed address from the run-wide addressCache, asking storage only on a miss, and then
 * downloads the image. Requests for a path already downloading await the first request's
 * AsyncResultSource instead of downloading again. paintEvent draws nothing while loading;
 * otherwise it clips to a circle and draws the picture, then the fallback asset, then the fallback
 * icon, whichever comes first.
 */
#include "shared/widgets/user_avatar.h"

#include "app/theme/app_colors.h"
#include "app/theme/material_icon.h"
#include "shared/data/photo_storage.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/navigation/async_result_source.h"
#include "shared/services/remote_image_loader.h"
#include "shared/widgets/circular_progress.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

UserAvatar::UserAvatar(const std::optional<QString> &photoPath, int radius,
                       const QString &fallbackIcon, const QString &fallbackAsset, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fallbackIcon(fallbackIcon)
    , m_fallbackAsset(fallbackAsset.isEmpty() ? QPixmap() : RemoteImageLoader::asset(fallbackAsset))
{
    setFixedSize(2 * radius, 2 * radius);
    m_progress = new CircularProgress(this);
    m_progress->setDiameter(2 * radius);
    // The spinner covers the whole widget at the avatar's own diameter.
    m_progress->setGeometry(rect());
    m_progress->hide();
    setPhotoPath(photoPath);
}

QHash<QString, QString> &UserAvatar::addressCache()
{
    // A function-local static, so there is one map for the run, built on first use.
    static QHash<QString, QString> cache;
    return cache;
}

void UserAvatar::setStorage(PhotoStorage *storage)
{
    m_storage = storage;
}

PhotoStorage &UserAvatar::storage() const
{
    // With no injected storage, or after setStorage(nullptr), the shared Supabase storage is used.
    return m_storage ? *m_storage : SupabasePhotoStorage::shared();
}

QSize UserAvatar::sizeHint() const
{
    return {2 * m_radius, 2 * m_radius};
}

void UserAvatar::setPhotoPath(const std::optional<QString> &photoPath)
{
    const QString path = photoPath.value_or(QString()).trimmed();
    // The same path is skipped only while it is loading or already shown. A path whose earlier
    // load ended with a null picture is tried again.
    if (path == m_path && (m_loading || !m_picture.isNull()))
        return;
    m_path = path;
    // Clearing the picture first makes paintEvent fall back instead of showing the previous
    // person.
    m_picture = QImage();
    m_loading = false;
    m_progress->hide();
    update();
    if (!m_path.isEmpty())
        resolve(m_path);
}

QCoro::Task<void> UserAvatar::resolve(QString path)
{
    // The QPointer tells whether the widget was destroyed while the download was awaited.
    const QPointer<UserAvatar> self(this);
    m_loading = true;
    m_progress->show();
    const QImage picture = co_await sharedPicture(path, storage());
    // Drops a stale result: the widget may be gone, or setPhotoPath may have moved to another path
    // during the await. Only the latest path's picture is kept.
    if (!self || m_path != path)
        co_return;
    m_picture = picture;
    m_loading = false;
    m_progress->hide();
    update();
}

QCoro::Task<QImage> UserAvatar::sharedPicture(QString path, PhotoStorage &storage)
{
    // Avatars of the same person shown at once (the shell's rail and app bar) wait for one
    // download instead of each asking for the address and the bytes.
    static QHash<QString, AsyncResultSource> loading;
    // A later caller for the same path gets the first download's QVariant, which holds a null
    // QImage if that download failed.
    if (const auto running = loading.constFind(path); running != loading.constEnd()) {
        const QVariant shared = co_await running->result();
        co_return shared.value<QImage>();
    }
    AsyncResultSource done;
    // Registered before the first co_await, so callers that arrive during the download find it.
    loading.insert(path, done);
    QImage picture;
    try {
        QString address = addressCache().value(path);
        if (address.isEmpty()) {
            address = co_await storage.signedUrl(path);
            addressCache().insert(path, address);
        }
        picture = co_await RemoteImageLoader::load(address);
    } catch (...) {
        // The fallback stays; a missing picture is not worth a message.
    }
    // The entry is removed before finishing, so a later request for this path starts anew rather
    // than finding this source.
    loading.remove(path);
    done.finish(QVariant::fromValue(picture));
    co_return picture;
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    // While loading, the spinner child is all that is drawn.
    if (m_loading)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, 2 * m_radius, 2 * m_radius);
    QPainterPath clip;
    clip.addEllipse(circle);
    // The filled circle shows under transparent pictures and behind the icon.
    painter.fillPath(clip, QColor(AppColors::surfaceContainerHighest));
    painter.setClipPath(clip);

    const QImage shown = !m_picture.isNull() ? m_picture : m_fallbackAsset.toImage();
    if (!shown.isNull()) {
        RemoteImageLoader::paintCover(painter, shown, circle);
        return;
    }
    // For example, radius 20 gives a 23-pixel icon centred in the 40-pixel circle.
    const qreal iconSide = m_radius * 1.15;
    MaterialIcon::paint(painter,
                        QRectF(circle.center() - QPointF(iconSide / 2, iconSide / 2),
                               QSizeF(iconSide, iconSide)),
                        m_fallbackIcon, QColor(AppColors::onSurfaceVariant));
}
