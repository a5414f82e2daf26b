#pragma once

#include <QAbstractButton>
#include <QColor>

// A standard Material icon button: a 24 px glyph in a 40 px circular touch target, for app-bar
// actions, the back arrow and trailing field actions. Checkable ones swap to `checkedIconName`.
class IconButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit IconButton(const QString &iconName = {}, QWidget *parent = nullptr);

    QString iconName() const;
    void setIconName(const QString &name);
    void setCheckedIconName(const QString &name);

    // Defaults to the on-surface-variant role; app bars on coloured surfaces override it.
    QColor iconColor() const;
    void setIconColor(const QColor &color);

    void setIconSize(int size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    QString m_checkedIconName;
    QColor m_iconColor;
    int m_iconSize = 24;
};
