/*
 * Builds the pickers' header as a three-row grid. The supporting text spans both columns, the
 * headline sits with an optional mode button at its right, and a one-pixel divider spans both
 * columns below. The returned struct gives the caller the headline to fill and the button to
 * connect; modeButton stays null when withModeButton is false.
 */
#include "shared/widgets/picker_header.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

PickerHeader PickerHeader::create(const QString &supportingText, QWidget *parent,
                                  bool withModeButton)
{
    PickerHeader header;
    header.widget = new QWidget(parent);
    auto *layout = new QGridLayout(header.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(12);

    QLabel *supporting = makeTextLabel(supportingText, TextStyle::LabelLarge,
                                       AppColors::onSurfaceVariant, {}, header.widget);
    layout->addWidget(supporting, 0, 0, 1, 2);

    // The headline starts empty; the picker sets its text.
    header.headline = makeTextLabel(QString(), TextStyle::HeadlineLarge, AppColors::onSurface, {},
                                    header.widget);
    layout->addWidget(header.headline, 1, 0);

    if (withModeButton) {
        header.modeButton = new IconButton(QStringLiteral("edit"), header.widget);
        header.modeButton->setToolTip(QStringLiteral("Mudar para digitação"));
        layout->addWidget(header.modeButton, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    }

    auto *divider = new QFrame(header.widget);
    divider->setFixedHeight(1);
    fillBackground(divider, AppColors::outlineVariant);
    layout->addWidget(divider, 2, 0, 1, 2);
    // Column 0 takes the spare width, which keeps the mode button against the right edge.
    layout->setColumnStretch(0, 1);
    return header;
}
