#pragma once

#include <QAbstractButton>

// One destination of a navigation rail or bar: an icon inside the active indicator pill, the
// label under it, and an optional badge on the icon.
class NavigationItem : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Placement { Rail, Bar };

    NavigationItem(const QString &iconName, const QString &label, Placement placement,
                   QWidget *parent = nullptr);

    QString iconName() const;
    void setIconName(const QString &name);

    // Empty text hides the badge.
    QString badgeText() const;
    void setBadgeText(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF indicatorRect() const;

    QString m_iconName;
    QString m_badgeText;
    Placement m_placement;
};
