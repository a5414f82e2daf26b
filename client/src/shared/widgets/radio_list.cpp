/*
 * Stacks RadioButtons in a vertical layout with no margins and puts them in one exclusive
 * QButtonGroup whose ids are the option indexes. The group's idToggled signal is the only path by
 * which m_current becomes a chosen option and currentChanged reports it. clear and
 * setCurrentIndex(-1) reset m_current to -1 themselves, because the group reports no such change.
 */
#include "shared/widgets/radio_list.h"

#include "shared/widgets/radio_button.h"

#include <QButtonGroup>
#include <QVBoxLayout>

RadioList::RadioList(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idToggled, this, &RadioList::onButtonToggled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

RadioButton *RadioList::addOption(const QString &text)
{
    auto *button = new RadioButton(text, this);
    // The id is count() before the append, so each button's id equals its position in m_options.
    m_group->addButton(button, count());
    m_options.append(button);
    m_layout->addWidget(button);
    return button;
}

void RadioList::clear()
{
    // This is taken before the reset, so -1 is emitted only when a choice was actually lost.
    const bool hadChoice = m_current != -1;
    m_current = -1;
    for (RadioButton *button : std::as_const(m_options)) {
        m_group->removeButton(button);
        delete button;
    }
    m_options.clear();
    if (hadChoice)
        emit currentChanged(-1);
}

int RadioList::count() const
{
    return static_cast<int>(m_options.size());
}

RadioButton *RadioList::option(int index) const
{
    return m_options.value(index);
}

int RadioList::currentIndex() const
{
    return m_current;
}

void RadioList::setCurrentIndex(int index)
{
    if (index < -1 || index >= count() || index == m_current)
        return;
    if (index == -1) {
        // An exclusive group never unchecks its last button by itself.
        m_group->setExclusive(false);
        m_options.at(m_current)->setChecked(false);
        m_group->setExclusive(true);
        m_current = -1;
        emit currentChanged(-1);
        return;
    }
    // m_current is not set here. Checking the button makes the group emit idToggled, and
    // onButtonToggled records the index and emits.
    m_options.at(index)->setChecked(true);
}

void RadioList::onButtonToggled(int index, bool checked)
{
    // The group also reports the previously checked button being unchecked. Only the newly checked
    // one counts.
    if (!checked || index == m_current)
        return;
    m_current = index;
    emit currentChanged(index);
}
