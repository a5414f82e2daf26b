#pragma once

#include <QStringList>
#include <QWidget>

// The sale form's progress: four numbered circles joined by short lines, each with its step's
// name under it. Up to the current step they take the primary colour, later ones are dimmed,
// and the current step's name is bold.
class SaleStepHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SaleStepHeader(QWidget *parent = nullptr);

    static const QStringList &stepNames();

    int current() const { return m_current; }
    void setCurrent(int step);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_current = 0;
};
