/*
 * Shows one square product picture with rounded corners. setImagePath stores the trimmed path,
 * clears the current picture and starts a coroutine that fetches the image from the path's public
 * address. paintEvent fills the rounded square and draws the fetched image over it, or the
 * placeholder while there is none. A load that finishes after the widget is gone, or after the
 * path has changed, is dropped, so only the latest path's image is kept.
 */
#include "shared/widgets/product_thumb.h"

#include "app/theme/app_colors.h"
#include "shared/services/photo_uploader.h"
#include "shared/utils/asset_names.h"
#include "shared/services/remote_image_loader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ProductThumb::ProductThumb(const std::optional<QString> &imagePath, int side, int radius,
                           QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_placeholder(RemoteImageLoader::asset(AssetNames::productPlaceholder))
{
    setFixedSize(side, side);
    setImagePath(imagePath);
}

void ProductThumb::setImagePath(const std::optional<QString> &imagePath)
{
    const QString path = imagePath.value_or(QString()).trimmed();
    // Nothing is done for the same path with a picture already loaded. The same path with no
    // picture yet, for example after a failed load, starts the load again.
    if (path == m_path && !m_picture.isNull())
        return;
    m_path = path;
    m_picture = QImage();
    update();
    if (!m_path.isEmpty())
        load(m_path);
}

QCoro::Task<void> ProductThumb::load(QString path)
{
    const QPointer<ProductThumb> self(this);
    QImage picture;
    try {
        picture = co_await RemoteImageLoader::load(PhotoUploader::publicUrl(path));
    } catch (...) {
        // The placeholder stays.
    }
    // The QPointer check catches a destroyed widget. The path check drops a stale answer: if "a"
    // is still loading when "b" is set, the image for "a" is never shown.
    if (!self || m_path != path)
        co_return;
    m_picture = picture;
    update();
}

void ProductThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(rect());
    QPainterPath clip;
    clip.addRoundedRect(square, m_radius, m_radius);
    painter.fillPath(clip, QColor(AppColors::surfaceContainerHigh));
    painter.setClipPath(clip);
    RemoteImageLoader::paintCover(painter, m_picture.isNull() ? m_placeholder.toImage() : m_picture,
                                  square);
}
