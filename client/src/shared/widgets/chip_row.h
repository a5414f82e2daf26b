#pragma once

#include <QWidget>

class Chip;
class FlowLayout;
class QButtonGroup;

// A wrapping row of chips. In exclusive mode (the default) exactly one filter chip is selected
// once one has been, like the period presets; otherwise each chip toggles on its own.
class ChipRow : public QWidget
{
    Q_OBJECT

public:
    explicit ChipRow(QWidget *parent = nullptr);

    Chip *addChip(const QString &text);
    void clear();
    int count() const;
    Chip *chip(int index) const;

    bool isExclusive() const;
    void setExclusive(bool exclusive);

    // The selected chip in exclusive mode, or -1.
    int currentIndex() const;
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);
    void chipToggled(int index, bool checked);

private:
    void onChipToggled(Chip *chip, bool checked);

    FlowLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<Chip *> m_chips;
};
