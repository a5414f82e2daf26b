#pragma once

#include <QAbstractButton>

// A Material 3 check box with its label after it: an 18 px box in a 40 px round state layer.
// The whole row (box and label) toggles it. An error state paints the box in the error colour,
// for a required agreement left unticked.
class CheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CheckBox(const QString &text = {}, QWidget *parent = nullptr);

    bool hasError() const;
    void setError(bool error);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool m_error = false;
};
