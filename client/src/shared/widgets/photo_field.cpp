/*
 * Shows a labelled square with the picture stored at the owner's path, and lets the user replace
 * or delete that picture. setPhotoPath starts resolve, which asks the storage for a signed address
 * and then loads the picture from it. After each await, resolve checks through a QPointer that the
 * widget still exists and that m_path still equals the path it started with, so a stale answer is
 * dropped. A tap or a key opens a bottom sheet whose choice leads to chooseFromGallery or
 * removePhoto. Both hold m_busy while they run, which blocks new taps and darkens the square, and
 * they report the outcome only through photoPathChanged. m_busy and m_resolving together decide
 * the spinner's visibility, colour and size in updateProgress.
 */
#include "shared/widgets/photo_field.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/data/photo_storage.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/errors/map_error.h"
#include "shared/services/photo_picker.h"
#include "shared/services/remote_image_loader.h"
#include "shared/utils/photo_paths.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/snack_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Space between the label's text line and the top of the square. sizeHint and squareRect must both
// use it, so that the painted square matches the widget's height.
constexpr int kLabelGap = 8;
constexpr int kCornerRadius = 16;

// Values carried in the sheet's QVariant result and compared in openSheet; the cancel row carries
// an invalid QVariant instead.
enum class SheetChoice { Gallery = 1, Remove = 2 };

} // namespace

PhotoField::PhotoField(const QString &organizationId, const QString &folder, const QString &label,
                       const QString &placeholderAsset, int size, PhotoPicker &picker,
                       QWidget *parent)
    : QWidget(parent)
    , m_organizationId(organizationId)
    , m_folder(folder)
    , m_label(label)
    , m_placeholder(RemoteImageLoader::asset(placeholderAsset))
    , m_size(size)
    , m_picker(picker)
{
    // Strong focus lets keyPressEvent open the sheet from the keyboard, and the fixed policy keeps
    // the widget at sizeHint. The spinner starts hidden until updateProgress shows it.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_progress = new CircularProgress(this);
    m_progress->hide();
}

void PhotoField::setStorage(PhotoStorage *storage)
{
    m_storage = storage;
}

// Falls back to the shared Supabase storage while no storage is set, including after
// setStorage(nullptr), so every storage call goes through here rather than through m_storage.
PhotoStorage &PhotoField::storage() const
{
    return m_storage ? *m_storage : SupabasePhotoStorage::shared();
}

void PhotoField::setPhotoPath(const std::optional<QString> &path)
{
    // Work is skipped only when the same path is already resolving or already has a picture. The
    // same path after a failed load (not resolving, null picture) resolves again, so setting it
    // again retries.
    if (path == m_path && (m_resolving || !m_picture.isNull()))
        return;
    m_path = path;
    // The old picture is dropped first, so the placeholder shows while the new path resolves.
    m_picture = QImage();
    // A missing or blank path means no photo. Clearing m_resolving hides the spinner, and any
    // earlier resolve then drops its answer because m_path no longer matches.
    if (!m_path || m_path->trimmed().isEmpty()) {
        m_resolving = false;
        updateProgress();
        update();
        return;
    }
    // The returned task is not awaited. Its own checks on self and m_path guard every step after a
    // suspension.
    resolve(*m_path);
}

QCoro::Task<void> PhotoField::resolve(QString path)
{
    // The QPointer turns null if the widget is destroyed during an await, so members are touched
    // only after checking it.
    const QPointer<PhotoField> self(this);
    m_resolving = true;
    updateProgress();
    update();
    QImage picture;
    try {
        const QString address = co_await storage().signedUrl(path);
        // Checked before downloading, so a stale path does not start a picture load.
        if (!self || m_path != path)
            co_return;
        picture = co_await RemoteImageLoader::load(address);
    } catch (...) {
        // An unreadable picture leaves the placeholder; there is nothing the user can do.
    }
    // A newer path started its own resolution; this answer belongs to the old one.
    if (!self || m_path != path)
        co_return;
    // After a failure, picture is still null, so the placeholder stays and the spinner stops.
    m_picture = picture;
    m_resolving = false;
    updateProgress();
    update();
}

// The width is the larger of the square and the label. For example, size 96 with a 120-pixel label
// gives 120 wide and a height of the label line plus 8 plus 96.
QSize PhotoField::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(TextStyle::LabelLarge));
    const int width = qMax(m_size, metrics.horizontalAdvance(m_label));
    return {width, metrics.height() + kLabelGap + m_size};
}

QRect PhotoField::squareRect() const
{
    const QFontMetrics metrics(AppTypography::font(TextStyle::LabelLarge));
    // The square is centred horizontally under the label: a 120-wide widget with size 96 puts it
    // at x = 12.
    return {(width() - m_size) / 2, metrics.height() + kLabelGap, m_size, m_size};
}

void PhotoField::setBusy(bool busy)
{
    m_busy = busy;
    updateProgress();
    update();
}

void PhotoField::updateProgress()
{
    // A busy spinner is white and 32 pixels, drawn over the darkened square. A resolving spinner
    // is the primary colour and 20 pixels, drawn on the light placeholder.
    const bool show = m_busy || m_resolving;
    m_progress->setColor(m_busy ? QColor(Qt::white) : QColor(AppColors::primary));
    m_progress->setDiameter(m_busy ? 32 : 20);
    const QRect square = squareRect();
    const QSize hint = m_progress->sizeHint();
    // Centres the spinner's hinted size on the square.
    m_progress->setGeometry(QRect(square.center() - QPoint(hint.width() / 2, hint.height() / 2), hint));
    m_progress->setVisible(show);
}

void PhotoField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize moves the square, so the spinner must be re-centred.
    updateProgress();
}

void PhotoField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    painter.setFont(AppTypography::font(TextStyle::LabelLarge));
    painter.setPen(QColor(AppColors::onSurfaceVariant));
    const QFontMetrics metrics(painter.font());
    painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                     m_label);

    // The half-pixel inset lets the 1-pixel outline fall on whole pixels inside the widget.
    const QRectF square = QRectF(squareRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(square, kCornerRadius, kCornerRadius);
    painter.fillPath(clip, QColor(AppColors::surface));
    painter.save();
    painter.setClipPath(clip);
    // Without a picture the placeholder shows. If the placeholder is null too, an icon is drawn in
    // the middle 40% (0.3 is cut from each side), about 38 pixels for a 96 square.
    const QImage shown = m_picture.isNull() ? m_placeholder.toImage() : m_picture;
    if (!shown.isNull()) {
        RemoteImageLoader::paintCover(painter, shown, square);
    } else {
        MaterialIcon::paint(painter, square.adjusted(square.width() * 0.3, square.height() * 0.3,
                                                     -square.width() * 0.3, -square.height() * 0.3),
                            QStringLiteral("image"), QColor(AppColors::outline));
    }
    // 35% black, alpha 89, dims the picture under the white busy spinner.
    if (m_busy)
        painter.fillRect(square, QColor(0, 0, 0, qRound(255 * 0.35)));
    painter.restore();
    // The outline is drawn after restore, so the clip does not cut it in half.
    painter.setPen(QPen(QColor(AppColors::outlineVariant), 1));
    painter.drawPath(clip);

    // The camera badge at the lower right.
    const qreal iconSide = m_size * 0.18;
    // For size 96, the icon is 17.28 pixels and the badge circle 29.28, inset 6 pixels from the
    // square's lower right corner.
    const qreal badge = iconSide + 12;
    const QRectF badgeRect(square.right() - badge - 6, square.bottom() - badge - 6, badge, badge);
    painter.setPen(QPen(QColor(AppColors::surface), 2));
    painter.setBrush(QColor(AppColors::primary));
    painter.drawEllipse(badgeRect);
    const QRectF iconRect(badgeRect.center() - QPointF(iconSide / 2, iconSide / 2),
                          QSizeF(iconSide, iconSide));
    MaterialIcon::paint(painter, iconRect, QStringLiteral("photo_camera"), QColor(AppColors::onPrimary));
}

void PhotoField::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases over the label or outside the square do nothing.
    if (event->button() != Qt::LeftButton || !squareRect().contains(event->position().toPoint()))
        return;
    // An upload or removal is running: taps wait for it.
    if (m_busy)
        return;
    openSheet();
}

void PhotoField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Only when busy do these keys reach the base class, like every other key.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !m_busy) {
        openSheet();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> PhotoField::openSheet()
{
    const QPointer<PhotoField> self(this);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(0);
    // Each row finishes the overlay that holds content, through ModalOverlay::of, with that row's
    // result.
    const auto addChoice = [content, layout](const QString &text, const QString &icon,
                                             const QVariant &result) {
        auto *item = new MenuItem(text, icon, content);
        layout->addWidget(item);
        QObject::connect(item, &MenuItem::clicked, content,
                         [content, result] { ModalOverlay::of(content)->done(result); });
    };
    addChoice(QStringLiteral("Escolher da galeria"), QStringLiteral("photo_library"),
              static_cast<int>(SheetChoice::Gallery));
    // Removal is offered only when a non-blank path exists.
    if (m_path && !m_path->trimmed().isEmpty())
        addChoice(QStringLiteral("Remover foto"), QStringLiteral("delete"),
                  static_cast<int>(SheetChoice::Remove));
    addChoice(QStringLiteral("Cancelar"), QStringLiteral("close"), QVariant());

    const QVariant choice = co_await BottomSheet::showModal(this, content);
    // An invalid result means the cancel row, or a close that carried no value.
    if (!self || !choice.isValid())
        co_return;
    if (choice.toInt() == static_cast<int>(SheetChoice::Gallery))
        co_await chooseFromGallery();
    else if (choice.toInt() == static_cast<int>(SheetChoice::Remove))
        co_await removePhoto();
}

QCoro::Task<void> PhotoField::chooseFromGallery()
{
    const QPointer<PhotoField> self(this);
    // Busy is set before the picker opens, so taps are ignored while picking.
    setBusy(true);
    try {
        const std::optional<PickedPhoto> picked = co_await m_picker.pick(this, PhotoSource::Gallery);
        if (!self)
            co_return;
        // No photo was picked, so the field simply returns to idle.
        if (!picked) {
            setBusy(false);
            co_return;
        }
        // The limit is 5 × 1024 × 1024 = 5,242,880 bytes, checked before any upload.
        if (picked->bytes.size() > kMaxBytes) {
            SnackBar::showMessage(this, QStringLiteral("Imagem muito grande (máx. 5 MB)."));
            setBusy(false);
            co_return;
        }
        // Builds the storage path from a fresh filename with the picked extension, the folder and
        // the organization.
        const QString path = buildPhotoPath(makePhotoFilename(picked->extension), m_folder,
                                            m_organizationId);
        const QString stored = co_await storage().upload(picked->bytes,
                                                         photoContentType(picked->extension), path);
        if (!self)
            co_return;
        // Emits the path that upload returned. m_path stays unchanged until the owner passes it
        // back through setPhotoPath.
        setBusy(false);
        emit photoPathChanged(stored);
        co_return;
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
    }
    // Reached only after an exception, since both successful paths return earlier.
    if (self)
        setBusy(false);
}

QCoro::Task<void> PhotoField::removePhoto()
{
    // The guard also covers calls from the owner, which can happen without the sheet's check.
    if (!m_path)
        co_return;
    const QPointer<PhotoField> self(this);
    // The path is copied before the await because the owner may change m_path meanwhile.
    const QString path = *m_path;
    setBusy(true);
    try {
        co_await storage().remove(path);
        if (!self)
            co_return;
        setBusy(false);
        // Reports that no photo remains; the owner clears the field through setPhotoPath.
        emit photoPathChanged(std::nullopt);
        co_return;
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
    }
    if (self)
        setBusy(false);
}
