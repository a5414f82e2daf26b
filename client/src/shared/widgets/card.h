#pragma once

#include <QWidget>

// A Material 3 card: a 12 px rounded container for one subject. Elevated cards float on the
// page with a soft shadow, filled ones sit on a tinted surface, outlined ones have a border.
// Clickable cards react to hover and press and emit clicked(). The card's own contents margins
// keep room for the shadow: pad the content with the layout's margins instead.
class Card : public QWidget
{
    Q_OBJECT

public:
    enum class Variant { Elevated, Filled, Outlined };

    explicit Card(Variant variant = Variant::Elevated, QWidget *parent = nullptr);
    explicit Card(QWidget *parent);

    Variant variant() const;
    void setVariant(Variant variant);

    // Replaces the variant's container colour (a highlighted card, such as a pinned notice);
    // an invalid colour restores it.
    void setContainerColor(const QColor &color);

    bool isClickable() const;
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateMargins();
    QRectF surfaceRect() const;

    Variant m_variant;
    QColor m_containerColor;
    bool m_clickable = false;
    bool m_pressed = false;
};
