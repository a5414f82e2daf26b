#pragma once

#include <QAbstractButton>

// A Material 3 radio button with its label after it: a 20 px ring in a 40 px round state
// layer, filled with a dot when selected. Radio buttons of one parent (or of a RadioList)
// exclude each other, and the arrow keys move the choice between them.
class RadioButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RadioButton(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
