/*
 * Shows one product picture at a time in a rounded card. Arrow buttons, horizontal swipes and the
 * Left and Right keys move between pages, and dots mark the current one. The constructor starts
 * one load per path, and each load writes its picture into the m_pictures slot of its own index,
 * so pictures may arrive in any order. Pages still loading, or whose load failed, show the
 * placeholder. Every page change goes through setCurrentIndex, which clamps the index, updates the
 * arrows, repaints and emits only on a real change.
 */
#include "shared/widgets/product_image_gallery.h"

#include "app/theme/app_colors.h"
#include "shared/services/photo_uploader.h"
#include "shared/utils/asset_names.h"
#include "shared/services/remote_image_loader.h"
#include "shared/widgets/icon_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr int kCornerRadius = 24;
constexpr int kDot = 8;
constexpr int kDotGap = 3;
constexpr int kDotsBottom = 8;
// A drag shorter than this is a tap, not a swipe.
constexpr int kSwipeDistance = 40;

} // namespace

ProductImageGallery::ProductImageGallery(const QStringList &imagePaths, int height, QWidget *parent)
    : QWidget(parent)
    , m_paths(imagePaths)
    , m_placeholder(RemoteImageLoader::asset(AssetNames::productPlaceholder))
{
    setFixedHeight(height);
    setFocusPolicy(Qt::StrongFocus);
    // Slots exist before any load can finish and write into them.
    m_pictures.resize(m_paths.size());
    m_previous = new IconButton(QStringLiteral("chevron_left"), this);
    m_previous->setToolTip(QStringLiteral("Anterior"));
    m_next = new IconButton(QStringLiteral("chevron_right"), this);
    m_next->setToolTip(QStringLiteral("Próxima"));
    // Out-of-range steps are left to setCurrentIndex's clamp.
    connect(m_previous, &IconButton::clicked, this, [this] { setCurrentIndex(m_current - 1); });
    connect(m_next, &IconButton::clicked, this, [this] { setCurrentIndex(m_current + 1); });
    for (int i = 0; i < m_paths.size(); ++i)
        load(i, m_paths.at(i));
    placeArrows();
}

int ProductImageGallery::pageCount() const
{
    // An empty path list still counts as one page, which shows the placeholder.
    return qMax(1, static_cast<int>(m_paths.size()));
}

void ProductImageGallery::setCurrentIndex(int index)
{
    // With 3 pages, index 5 becomes 2. If that is already current, nothing repaints or emits.
    const int bounded = qBound(0, index, pageCount() - 1);
    if (bounded == m_current)
        return;
    m_current = bounded;
    placeArrows();
    update();
    emit currentIndexChanged(m_current);
}

QCoro::Task<void> ProductImageGallery::load(int index, QString path)
{
    const QPointer<ProductImageGallery> self(this);
    QImage picture;
    try {
        picture = co_await RemoteImageLoader::load(PhotoUploader::publicUrl(path));
    } catch (...) {
        // That page keeps the placeholder.
    }
    if (!self)
        co_return;
    // m_pictures was sized to the paths in the constructor, so each load's index is in range.
    m_pictures[index] = picture;
    update();
}

void ProductImageGallery::placeArrows()
{
    // Both arrows hide with fewer than two pictures; otherwise the back arrow hides on the first
    // page and the forward arrow on the last.
    const bool several = m_paths.size() >= 2;
    const QSize hint = m_previous->sizeHint();
    const int y = (height() - hint.height()) / 2;
    m_previous->setGeometry(QRect(QPoint(8, y), hint));
    m_next->setGeometry(QRect(QPoint(width() - 8 - hint.width(), y), hint));
    m_previous->setVisible(several && m_current > 0);
    m_next->setVisible(several && m_current < pageCount() - 1);
}

void ProductImageGallery::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeArrows();
}

void ProductImageGallery::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressX = qRound(event->position().x());
}

void ProductImageGallery::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A press at 200 released at 150 gives −50, a leftward swipe, and shows the next page.
    // Movements shorter than 40 pixels in either direction change nothing.
    const int distance = qRound(event->position().x()) - m_pressX;
    if (distance <= -kSwipeDistance)
        setCurrentIndex(m_current + 1);
    else if (distance >= kSwipeDistance)
        setCurrentIndex(m_current - 1);
}

void ProductImageGallery::keyPressEvent(QKeyEvent *event)
{
    // Other keys go to the base class, so focus traversal still works.
    if (event->key() == Qt::Key_Left)
        setCurrentIndex(m_current - 1);
    else if (event->key() == Qt::Key_Right)
        setCurrentIndex(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

void ProductImageGallery::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(clip, QColor(AppColors::surfaceContainerLowest));

    painter.save();
    painter.setClipPath(clip);
    // With no paths m_pictures is empty, so this falls through to the placeholder.
    const QImage picture = m_current < m_pictures.size() ? m_pictures.at(m_current) : QImage();
    if (!picture.isNull()) {
        // A loaded picture fills the page; the placeholder fits inside it.
        RemoteImageLoader::paintCover(painter, picture, card);
    } else if (!m_placeholder.isNull()) {
        // The placeholder keeps its aspect ratio, fits inside the card and is centred.
        const QSizeF scaled = QSizeF(m_placeholder.size()).scaled(card.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(card.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                           m_placeholder, QRectF(m_placeholder.rect()));
    }
    painter.restore();
    painter.setPen(QPen(QColor(AppColors::outlineVariant), 1));
    painter.drawPath(clip);

    if (!dotsVisible())
        return;
    const int count = static_cast<int>(m_paths.size());
    // Three dots take 3 × 8 + 2 × 3 = 30 pixels, centred horizontally, with their tops 16 pixels
    // above the bottom edge.
    const int rowWidth = count * kDot + (count - 1) * kDotGap;
    qreal x = (width() - rowWidth) / 2.0;
    const qreal y = height() - kDotsBottom - kDot;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Alpha 179 gives roughly 70% white for pages other than the current one.
        painter.setBrush(i == m_current ? QColor(AppColors::primary) : QColor(255, 255, 255, 179));
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kDotGap;
    }
}
