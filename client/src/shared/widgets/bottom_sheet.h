#pragma once

#include "shared/widgets/modal_overlay.h"

// A Material 3 modal bottom sheet: a panel rising from the bottom of the window (at most
// 640 px wide, centred), top corners rounded, with a drag handle. Content closes it with
// `ModalOverlay::of(this)->done(value)`.
class BottomSheet : public ModalOverlay
{
    Q_OBJECT

public:
    explicit BottomSheet(QWidget *context, QWidget *content = nullptr);

    void setContent(QWidget *content);
    QWidget *content() const;

    // Fraction of the window height the sheet takes (the pickers use 0.75); 0 fits the content.
    void setHeightFactor(qreal factor);

    static AsyncResult showModal(QWidget *context, QWidget *content, qreal heightFactor = 0.0);

protected:
    QRect panelGeometry(const QRect &area) const override;
    void paintPanel(QPainter &painter, const QRectF &panelRect) const override;

private:
    QWidget *m_content = nullptr;
    qreal m_heightFactor = 0.0;
};
