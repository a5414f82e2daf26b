#include "shared/widgets/picker_header.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/icon_button.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

void colorize(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

PickerHeader PickerHeader::create(const QString &supportingText, QWidget *parent,
                                  bool withModeButton)
{
    PickerHeader header;
    header.widget = new QWidget(parent);
    auto *layout = new QGridLayout(header.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(12);

    auto *supporting = new QLabel(supportingText, header.widget);
    supporting->setFont(AppTypography::font(TextStyle::LabelLarge));
    colorize(supporting, AppColors::onSurfaceVariant);
    layout->addWidget(supporting, 0, 0, 1, 2);

    header.headline = new QLabel(header.widget);
    header.headline->setFont(AppTypography::font(TextStyle::HeadlineLarge));
    colorize(header.headline, AppColors::onSurface);
    layout->addWidget(header.headline, 1, 0);

    if (withModeButton) {
        header.modeButton = new IconButton(QStringLiteral("edit"), header.widget);
        header.modeButton->setToolTip(QStringLiteral("Mudar para digitação"));
        layout->addWidget(header.modeButton, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    }

    auto *divider = new QFrame(header.widget);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, AppColors::outlineVariant);
    divider->setPalette(palette);
    layout->addWidget(divider, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    return header;
}
