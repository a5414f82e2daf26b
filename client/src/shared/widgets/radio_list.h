#pragma once

#include <QWidget>

class QButtonGroup;
class QVBoxLayout;
class RadioButton;

// A vertical list of mutually exclusive options (a payment term, a cost method): one radio
// button per option, at most one chosen.
class RadioList : public QWidget
{
    Q_OBJECT

public:
    explicit RadioList(QWidget *parent = nullptr);

    RadioButton *addOption(const QString &text);
    void clear();
    int count() const;
    RadioButton *option(int index) const;

    // -1 while nothing is chosen. Emits currentChanged only when the choice really changes.
    int currentIndex() const;
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

private:
    void onButtonToggled(int index, bool checked);

    QVBoxLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<RadioButton *> m_options;
    int m_current = -1;
};
