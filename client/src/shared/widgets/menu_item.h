#pragma once

#include <QAbstractButton>

// One row of a PopupMenu: 48 px high, an optional leading icon and the text. A checked row is
// the current choice and is tinted.
class MenuItem : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MenuItem(const QString &text = {}, const QString &iconName = {},
                      QWidget *parent = nullptr);

    QString iconName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
};
