/*
 * Lays out filter chips in a FlowLayout with 8 px spacing and adds each to a QButtonGroup, which
 * handles single selection in exclusive mode. m_chips keeps the chips in the order they were
 * added, and the indexes used by the accessors and signals follow that order. Each chip's toggled
 * signal is forwarded as chipToggled, and also as currentChanged when a chip becomes checked in
 * exclusive mode.
 */
#include "shared/widgets/chip_row.h"

#include "shared/widgets/chip.h"
#include "shared/widgets/flow_layout.h"

#include <QButtonGroup>

ChipRow::ChipRow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new FlowLayout(this, 8))
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

Chip *ChipRow::addChip(const QString &text)
{
    auto *chip = new Chip(text, Chip::Kind::Filter, this);
    m_layout->addWidget(chip);
    m_group->addButton(chip);
    m_chips.append(chip);
    connect(chip, &Chip::toggled, this, [this, chip](bool checked) { onChipToggled(chip, checked); });
    return chip;
}

void ChipRow::clear()
{
    // Each chip leaves the group first, so the group stops tracking it, then leaves the layout,
    // and is hidden at once even though deletion waits for the event loop.
    for (Chip *chip : std::as_const(m_chips)) {
        m_group->removeButton(chip);
        m_layout->removeWidget(chip);
        chip->hide();
        // Later: the rebuild may be answering this very chip's click.
        chip->deleteLater();
    }
    m_chips.clear();
}

int ChipRow::count() const
{
    return static_cast<int>(m_chips.size());
}

Chip *ChipRow::chip(int index) const
{
    // QList::value returns nullptr for an out-of-range index, which setCurrentIndex relies on.
    return m_chips.value(index);
}

bool ChipRow::isExclusive() const
{
    return m_group->exclusive();
}

void ChipRow::setExclusive(bool exclusive)
{
    m_group->setExclusive(exclusive);
}

int ChipRow::currentIndex() const
{
    if (!m_group->exclusive())
        return -1;
    // With nothing checked, checkedButton is null, and indexOf(nullptr) gives −1.
    return static_cast<int>(m_chips.indexOf(qobject_cast<Chip *>(m_group->checkedButton())));
}

void ChipRow::setCurrentIndex(int index)
{
    // Any index with no chip, such as −1, clears the selection instead.
    if (Chip *target = chip(index)) {
        target->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its last button.
        const bool exclusive = m_group->exclusive();
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(exclusive);
    }
}

void ChipRow::onChipToggled(Chip *chip, bool checked)
{
    const int index = static_cast<int>(m_chips.indexOf(chip));
    emit chipToggled(index, checked);
    // Unchecking the previous chip also reports chipToggled, but only the newly checked chip
    // reports currentChanged.
    if (m_group->exclusive() && checked)
        emit currentChanged(index);
}
