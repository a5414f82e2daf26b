/*
 * Builds the blocking page: a centred column, at most 480 pixels wide, holding the update icon, a
 * heading, an explanation and, last, either a download button or a notice that no link is set. The
 * column sits between two stretches in a row, and the row between two stretches in the page, so it
 * stays centred both ways inside a fixed padding. Only the trimmed link decides which last widget
 * exists, and the header's two accessors return whichever was made, the other staying null.
 */
#include "app/updates/update_blocked_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/services/app_policies.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int padding = 32;
constexpr int iconSize = 72;
constexpr int maxTextWidth = 480;
constexpr LabelFlags centredText = LabelFlag::WordWrap | LabelFlag::Centred;

} // namespace

UpdateBlockedPage::UpdateBlockedPage(const QString &downloadLink, QWidget *parent)
    : QWidget(parent)
{
    // Wrapped labels need their width from the layout, not an alignment, to get their height.
    auto *column = new QWidget(this);
    column->setMaximumWidth(maxTextWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Stretch factors 1, 100 and 1 let the column take nearly all the width up to its maximum,
    // then the side stretches share what is left equally, keeping it centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(padding, padding, padding, padding);
    page->addStretch(1);
    page->addLayout(row);
    page->addStretch(1);

    auto *icon = new QLabel(this);
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("system_update"),
                                         QColor(AppColors::primary), iconSize,
                                         devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(makeTextLabel(QStringLiteral("Atualização necessária"),
                                    TextStyle::HeadlineSmall, AppColors::onSurface, centredText,
                                    this));
    layout->addSpacing(16);
    layout->addWidget(
        makeTextLabel(QStringLiteral("Seu app está desatualizado e não pode continuar sem a "
                                     "versão mais recente.\n\nBaixe a nova versão do Vendimo "
                                     "para Windows e instale para seguir usando o sistema."),
                      TextStyle::BodyLarge, AppColors::onSurfaceVariant, centredText, this));
    layout->addSpacing(32);

    // A link of only spaces counts as missing, so the button is only made when there is something
    // to open; the lambda keeps its own trimmed copy of the link.
    const QString link = downloadLink.trimmed();
    if (!link.isEmpty()) {
        m_downloadButton = new MaterialButton(MaterialButton::Variant::Filled,
                                              QStringLiteral("Baixar Nova Versão"), this);
        m_downloadButton->setIconName(QStringLiteral("open_in_new"));
        connect(m_downloadButton, &MaterialButton::clicked, this,
                [link] { AppPolicies::open(link); });
        layout->addWidget(m_downloadButton, 0, Qt::AlignHCenter);
    } else {
        m_missingLink
            = makeTextLabel(QStringLiteral("Link de download ainda não configurado — "
                                           "contate o suporte."),
                            TextStyle::BodySmall, AppColors::onSurfaceVariant, centredText, this);
        layout->addWidget(m_missingLink);
    }
}
