/*
 * Builds a read-only page for one movement: an app bar over a scrolling column with the signed
 * amount, the description and a grid of label/value rows. The rows come from
 * movement_rows::detailFields. valueOf calls that same function on the same m_movement, so what it
 * returns always matches what the grid shows.
 */
#include "features/financial/movement_detail_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/financial/movement_rows.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/text_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int labelColumnWidth = 110;
constexpr int contentMaxWidth = 560;

} // namespace

MovementDetailPage::MovementDetailPage(FinancialMovement movement, QWidget *parent)
    : Page(parent)
    , m_movement(std::move(movement))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Detalhes da movimentação"), this);
    layout->addWidget(m_appBar);

    auto *scroll = new QScrollArea(this);
    // Resizable so the holder follows the viewport's width, while the content inside stays capped
    // at contentMaxWidth.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(16, 16, 16, 24);
    auto *content = new QWidget(holder);
    content->setMaximumWidth(contentMaxWidth);
    holderLayout->addWidget(content, 1, Qt::AlignTop);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Green for income and red for expense, the same tones a settled movement's list row uses.
    const ListTone tone = m_movement.isIn() ? ListTone::Success : ListTone::Error;
    m_amount = makeTextLabel(movement_rows::signedAmount(m_movement), TextStyle::HeadlineMedium,
                             QColor(ListItemDelegate::toneColour(tone)), {}, content);
    QFont amountFont = m_amount->font();
    amountFont.setBold(true);
    // A reversed movement keeps its amount but shows it struck through, as its list row does
    // through trailingStruck.
    amountFont.setStrikeOut(m_movement.isReversed());
    m_amount->setFont(amountFont);
    column->addWidget(m_amount);

    QLabel *description = makeTextLabel(m_movement.description, TextStyle::TitleLarge,
                                        QColor(AppColors::onSurface), LabelFlag::WordWrap, content);
    column->addWidget(description);
    column->addSpacing(8);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // The column's minimum width and each name's fixed width are the same, so every value starts
    // at the same x; column 1 takes all the spare width.
    grid->setColumnMinimumWidth(0, labelColumnWidth);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto &[label, value] : movement_rows::detailFields(m_movement)) {
        QLabel *name = makeTextLabel(label, TextStyle::BodyMedium,
                                     QColor(AppColors::onSurfaceVariant), {}, content);
        name->setFixedWidth(labelColumnWidth);
        QLabel *text = makeTextLabel(value, TextStyle::BodyMedium, QColor(AppColors::onSurface),
                                     LabelFlag::WordWrap, content);
        // Naming each value label after its row label lets it be looked up by that label, for
        // example with findChild and "Status".
        text->setObjectName(label);
        // Selectable so a value such as the reference can be copied; it still cannot be edited.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    column->addLayout(grid);
    column->addStretch(1);
}

QString MovementDetailPage::valueOf(const QString &label) const
{
    // Rebuilds the fields rather than reading the labels. A row that detailFields leaves out, such
    // as "Vencimento" for a movement without a due date, gives an empty string.
    for (const auto &[name, value] : movement_rows::detailFields(m_movement)) {
        if (name == label)
            return value;
    }
    return {};
}
