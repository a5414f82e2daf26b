/*
 * Builds the panel of a modal dialog drawn by ModalOverlay. The panel holds a vertical layout of a
 * headline, a body box and an action row. The headline and message labels stay hidden while empty.
 * Content and buttons are appended to the body and the action row. Every setter ends with
 * updatePanelGeometry, so the overlay recomputes the panel rectangle through panelGeometry. That
 * method sizes the panel from its content within fixed bounds and centres it in the given area.
 * Buttons from addAction close the dialog with their result through done. Buttons from addButton
 * leave the click to the caller.
 */
#include "shared/widgets/material_dialog.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Bounds of the content-driven width; setPanelWidth bypasses them.
constexpr int dialogMinimumWidth = 280;
constexpr int dialogMaximumWidth = 560;

} // namespace

MaterialDialog::MaterialDialog(QWidget *context, const QString &title)
    : ModalOverlay(context)
{
    // Created on the panel, so the layout and every widget it manages belong to the panel.
    auto *layout = new QVBoxLayout(panel());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    // Title and message stay hidden until they are given a text.
    m_title = makeTextLabel(QString(), TextStyle::HeadlineSmall, AppColors::onSurface,
                            LabelFlag::WordWrap, panel());
    m_title->hide();
    layout->addWidget(m_title);

    m_body = new QVBoxLayout;
    m_body->setSpacing(16);
    m_message = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::onSurfaceVariant,
                              LabelFlag::WordWrap, panel());
    m_message->hide();
    m_body->addWidget(m_message);
    // The stretch factor of 1 gives the body any extra height, not the headline or the actions.
    layout->addLayout(m_body, 1);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // The leading stretch pushes every button added later to the end of the row.
    m_actions->addStretch(1);
    // Added to the layout's 16 px spacing, this leaves 24 px above the actions.
    layout->addSpacing(8);
    layout->addLayout(m_actions);

    // Called last because it shows the headline and calls updatePanelGeometry, which needs the
    // whole layout built.
    setTitle(title);
}

QString MaterialDialog::title() const
{
    return m_title->text();
}

void MaterialDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    // A hidden label takes no room and is left out of the natural width in panelGeometry.
    m_title->setVisible(!title.isEmpty());
    updatePanelGeometry();
}

void MaterialDialog::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    updatePanelGeometry();
}

void MaterialDialog::setContent(QWidget *content)
{
    // Widgets are added after the message in call order; earlier content stays.
    m_body->addWidget(content);
    updatePanelGeometry();
}

MaterialButton *MaterialDialog::addAction(const QString &text, const QVariant &result,
                                          MaterialButton::Variant variant)
{
    MaterialButton *button = addButton(text, variant);
    // The result is captured by value, and each click calls done with it.
    connect(button, &MaterialButton::clicked, this, [this, result] { done(result); });
    return button;
}

MaterialButton *MaterialDialog::addButton(const QString &text, MaterialButton::Variant variant)
{
    auto *button = new MaterialButton(variant, text, panel());
    m_actions->addWidget(button);
    updatePanelGeometry();
    return button;
}

void MaterialDialog::setPanelWidth(int width)
{
    // A width of zero or less returns to the content-driven width.
    m_panelWidth = width;
    updatePanelGeometry();
}

QBoxLayout *MaterialDialog::bodyLayout() const
{
    return m_body;
}

QRect MaterialDialog::panelGeometry(const QRect &area) const
{
    QLayout *layout = panel()->layout();
    // Leaves at least 24 px on each side of the panel; a narrower area gives 0.
    const int available = qMax(0, area.width() - 48);
    // Like text in Material dialogs, the headline and message ask for their one-line width and
    // wrap only past the maximum.
    const QMargins margins = layout->contentsMargins();
    int natural = layout->sizeHint().width();
    // A visible label counts with its full one-line width plus the layout margins. A headline 400
    // px wide gives 448, within 280..560, so the panel is 448 px wide and the headline stays on
    // one line.
    for (const QLabel *label : {m_title, m_message}) {
        if (!label->isHidden())
            natural = qMax(natural, label->fontMetrics().horizontalAdvance(label->text())
                                        + margins.left() + margins.right());
    }
    // An explicit width skips the bounds but is still capped by the available width below.
    int width = m_panelWidth > 0 ? m_panelWidth
                                 : qBound(dialogMinimumWidth, natural, dialogMaximumWidth);
    width = qMin(width, available);
    // With a height for width, wrapped labels get the height they need at the chosen width.
    int height = layout->hasHeightForWidth() ? layout->heightForWidth(width)
                                             : layout->sizeHint().height();
    // The cap to the area minus 48 px is applied last, so in a short window it can go below the
    // layout's minimum height.
    height = qMin(qMax(height, layout->minimumSize().height()), area.height() - 48);
    // Centres the panel; odd leftovers round toward the top-left.
    return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                 width, height);
}

void MaterialDialog::paintPanel(QPainter &painter, const QRectF &panelRect) const
{
    // The shadow is drawn before the fill, so the panel covers its inner part.
    MaterialPaint::drawShadow(painter, panelRect, AppShapes::dialogRadius,
                              MaterialPaint::Elevation::Level3);
    MaterialPaint::fillRoundedRect(painter, panelRect, AppShapes::dialogRadius,
                                   QColor(AppColors::surfaceContainerHigh));
}
