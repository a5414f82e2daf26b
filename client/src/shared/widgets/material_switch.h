#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// A Material 3 switch: a 52 × 32 track with a handle that grows when on and slides between
// the ends. With a label, the label takes the start of the row and the switch its end, and
// the whole row toggles it (settings such as "Criar conta a pagar").
class MaterialSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MaterialSwitch(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void animateTo(bool checked);
    QRectF trackRect() const;

    QVariantAnimation *m_animation = nullptr;
    qreal m_position = 0.0;
};
