#pragma once

#include <QAbstractButton>

// A Material 3 chip. Filter chips are checkable and show a check mark when selected (the period
// presets, list filters); assist chips start an action and may carry a leading icon.
class Chip : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { Filter, Assist };

    explicit Chip(const QString &text = {}, Kind kind = Kind::Filter, QWidget *parent = nullptr);

    Kind kind() const;

    QString iconName() const;
    void setIconName(const QString &name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool showsLeadingIcon() const;

    Kind m_kind;
    QString m_iconName;
};
