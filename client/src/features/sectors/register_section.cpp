/*
 * Lays out one register section: a header with the title, a wrapped explaining line and an
 * optional "Adicionar" button, then an outlined card below. The button's click is re-emitted as
 * addClicked. The card's layout begins with an empty-state label that always stays first. setRows
 * deletes the previous row widgets, appends the new ones after that label and shows the label only
 * when there are none. makeRowActions builds the trailing strip of icon buttons to which rows hand
 * their edit, status and delete callbacks.
 */
#include "features/sectors/register_section.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/card.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RegisterSection::RegisterSection(const QString &title, const QString &line, bool canAdd,
                                 QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeTextLabel(title, TextStyle::TitleMedium, AppColors::onSurface);
    texts->addWidget(m_title);
    texts->addWidget(makeTextLabel(line, TextStyle::BodySmall, AppColors::onSurfaceVariant,
                                   LabelFlag::WordWrap));
    header->addLayout(texts, 1);
    // Without canAdd, m_add stays null, and addButton hands that null to callers.
    if (canAdd) {
        m_add = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Adicionar"));
        m_add->setIconName(QStringLiteral("add"));
        connect(m_add, &MaterialButton::clicked, this, &RegisterSection::addClicked);
        header->addWidget(m_add, 0, Qt::AlignVCenter);
    }
    layout->addLayout(header);

    m_card = new Card(Card::Variant::Outlined);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(0, 4, 0, 4);
    m_cardLayout->setSpacing(0);
    // setRows supplies the text later. The label never leaves the card; only its visibility
    // changes.
    m_empty = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::onSurfaceVariant,
                            LabelFlag::WordWrap);
    m_empty->setContentsMargins(16, 12, 16, 12);
    m_cardLayout->addWidget(m_empty);
    layout->addWidget(m_card);
}

QString RegisterSection::title() const
{
    return m_title->text();
}

void RegisterSection::setRows(const QList<QWidget *> &rows, const QString &emptyText)
{
    // Deleting the old rows also takes them out of the card layout, and the new list becomes the
    // section's own. The new list must not reuse the widgets already shown, because those are
    // deleted first.
    qDeleteAll(m_rows);
    m_rows = rows;
    m_empty->setText(emptyText);
    m_empty->setVisible(rows.isEmpty());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Only ListRow widgets get a divider, and every row except the last shows one. For
        // example, with three rows, indices 0 and 1 show a divider and index 2 does not.
        if (auto *row = qobject_cast<ListRow *>(rows.at(i)))
            row->setDividerVisible(i + 1 < rows.size());
        // Rows are appended after the empty label, which stays hidden while any rows exist.
        m_cardLayout->addWidget(rows.at(i));
    }
}

QString RegisterSection::emptyText() const
{
    // The label keeps its text after rows arrive, so the text is reported only while the section
    // has no rows.
    return m_rows.isEmpty() ? m_empty->text() : QString();
}

namespace {

IconButton *makeAction(const QString &iconName, const QString &toolTip,
                       std::function<void()> onClick)
{
    auto *button = new IconButton(iconName);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    // The button is the connection's context, so the callback is released together with the
    // button.
    QObject::connect(button, &IconButton::clicked, button, std::move(onClick));
    return button;
}

} // namespace

QWidget *RegisterSection::makeRowActions(bool active, RowActions actions, QWidget *leading)
{
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (leading)
        layout->addWidget(leading);
    // Each callback is moved out of actions into its button, so actions is used up by this call.
    layout->addWidget(
        makeAction(QStringLiteral("edit"), QStringLiteral("Editar"), std::move(actions.edit)));
    // Only one status button is built, and either one runs toggleStatus; active chooses the icon
    // and the label.
    layout->addWidget(active
                          ? makeAction(QStringLiteral("visibility_off"), QStringLiteral("Inativar"),
                                       std::move(actions.toggleStatus))
                          : makeAction(QStringLiteral("visibility"), QStringLiteral("Ativar"),
                                       std::move(actions.toggleStatus)));
    layout->addWidget(
        makeAction(QStringLiteral("delete"), QStringLiteral("Excluir"), std::move(actions.remove)));
    return widget;
}
