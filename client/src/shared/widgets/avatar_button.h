#pragma once

#include <QAbstractButton>

#include <optional>

class UserAvatar;

// A person's round picture that acts as a button (the shell's way to the profile): the avatar
// centred in a circular touch target with the kit's hover, press and focus layers over it.
class AvatarButton : public QAbstractButton
{
    Q_OBJECT

public:
    AvatarButton(const std::optional<QString> &photoPath, int radius, const QString &fallbackIcon,
                 const QString &fallbackAsset = {}, QWidget *parent = nullptr);

    UserAvatar *avatar() const { return m_avatar; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintStateLayer(QWidget *target);

    UserAvatar *m_avatar;
    // Above the picture, so the state layer tints it as it tints an icon button's glyph.
    QWidget *m_layer;
};
