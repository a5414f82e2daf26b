#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

class CircularProgress;
class PhotoPicker;
class PhotoStorage;

// The photo of a form (a person, supplier, service or the store logo): a labelled square that
// shows the picture through a signed address and, when tapped, offers to choose a new picture
// or remove it. It uploads and deletes files itself; the owning page saves the reported path.
class PhotoField : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;

    // organizationId is "" without a session context; storage defaults to the photo bucket.
    PhotoField(const QString &organizationId, const QString &folder, const QString &label,
               const QString &placeholderAsset, int size, PhotoPicker &picker,
               QWidget *parent = nullptr);

    const std::optional<QString> &photoPath() const { return m_path; }
    // The path the owner holds; a change resolves its picture again.
    void setPhotoPath(const std::optional<QString> &path);
    void setStorage(PhotoStorage *storage);

    bool isBusy() const { return m_busy; }
    bool isResolving() const { return m_resolving; }
    // The picture on view, null while the placeholder shows.
    const QImage &picture() const { return m_picture; }

    // The sheet's choices, as a tap opens them; public so the owner can offer them elsewhere.
    QCoro::Task<void> chooseFromGallery();
    QCoro::Task<void> removePhoto();

    QSize sizeHint() const override;

signals:
    // The new stored path, or none after a removal. The field does not change its own path:
    // the owner saves and passes it back with setPhotoPath.
    void photoPathChanged(const std::optional<QString> &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> resolve(QString path);
    QCoro::Task<void> openSheet();
    QRect squareRect() const;
    void setBusy(bool busy);
    void updateProgress();
    PhotoStorage &storage() const;

    QString m_organizationId;
    QString m_folder;
    QString m_label;
    QPixmap m_placeholder;
    int m_size;
    PhotoPicker &m_picker;
    PhotoStorage *m_storage = nullptr;
    std::optional<QString> m_path;
    QImage m_picture;
    bool m_busy = false;
    bool m_resolving = false;
    CircularProgress *m_progress = nullptr;
};
