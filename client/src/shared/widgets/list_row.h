#pragma once

#include <QPixmap>
#include <QWidget>

// A Material 3 list item: an optional leading picture (a round avatar or a rounded photo) or
// icon, a title and an optional subtitle, and at its end a short text or any widget (a switch,
// a check box, an icon button). Clickable rows react to hover, press and keyboard focus and
// emit clicked(); a selected row is tinted.
class ListRow : public QWidget
{
    Q_OBJECT

public:
    enum class PictureShape { Circle, Rounded };

    explicit ListRow(const QString &title = {}, const QString &subtitle = {},
                     QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);

    // The picture is scaled to cover a `size` square and cut to the shape (rounded corners of
    // `radius`, or a circle).
    void setLeadingPicture(const QPixmap &picture, PictureShape shape = PictureShape::Circle,
                           int size = 40, int radius = 12);
    void setLeadingIconName(const QString &name);
    void clearLeading();

    void setTrailingText(const QString &text);
    QString trailingText() const;
    // Takes ownership; replaces (and deletes) the previous trailing widget.
    void setTrailingWidget(QWidget *widget);
    QWidget *trailingWidget() const;

    bool isClickable() const;
    void setClickable(bool clickable);
    bool isSelected() const;
    void setSelected(bool selected);

    // A one-pixel line under the row, from where the text starts.
    void setDividerVisible(bool visible);
    // 8 px shorter rows, for pickers in sheets.
    void setDense(bool dense);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int leadingWidth() const;
    int textLeft() const;
    int trailingLeft() const;
    void layoutTrailing();

    QString m_title;
    QString m_subtitle;
    QString m_trailingText;
    QString m_leadingIcon;
    QPixmap m_picture;
    PictureShape m_shape = PictureShape::Circle;
    int m_pictureSize = 0;
    int m_pictureRadius = 12;
    QWidget *m_trailing = nullptr;
    bool m_clickable = false;
    bool m_selected = false;
    bool m_pressed = false;
    bool m_divider = false;
    bool m_dense = false;
};
