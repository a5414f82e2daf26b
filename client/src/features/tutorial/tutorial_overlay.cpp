/*
 * Covers the host with a dark shade that leaves a rounded, outlined hole over the current step's
 * control and places a card with badge, title, body and skip/next buttons. The controller's
 * changed() and the host's resize and layout events lead to relayout(), which refreshes the texts,
 * recomputes the hole and positions the card through placeTutorialCard; paintEvent draws from the
 * stored hole. A click inside the hole advances the tour, while other clicks and all key presses
 * are swallowed so the page beneath never reacts.
 */
#include "features/tutorial/tutorial_overlay.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/tutorial/tutorial_card_placement.h"
#include "features/tutorial/tutorial_controller.h"
#include "features/tutorial/tutorial_keys.h"
#include "shared/widgets/card.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// About 70 % black: the page stays recognisable behind the card.
constexpr int shadeAlpha = 179;
constexpr qreal holeRadius = 10;
constexpr int outlineWidth = 2;

QFont weighted(TextStyle style, bool bold)
{
    QFont font = AppTypography::font(style);
    font.setBold(bold);
    return font;
}

} // namespace

TutorialOverlay::TutorialOverlay(TutorialController *controller, QWidget *host)
    : QWidget(host)
    , m_controller(controller)
    , m_host(host)
{
    setObjectName(QStringLiteral("tutorialOverlay"));
    setAccessibleName(QStringLiteral("Apresentação do app"));
    // The shade is translucent, so no background is painted under it and the page shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    // Strong focus, taken at the end of the constructor, brings key presses here rather than to
    // the page beneath.
    setFocusPolicy(Qt::StrongFocus);

    m_card = new Card(Card::Variant::Elevated, this);
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->setSpacing(8);
    // The card sets its own weights: a regular step badge under a bold title.
    m_badge
        = makeTextLabel(QString(), TextStyle::LabelMedium, AppColors::primary, LabelFlag::WordWrap);
    m_badge->setFont(weighted(TextStyle::LabelMedium, false));
    m_title = makeTextLabel(QString(), TextStyle::TitleMedium, AppColors::onSurface,
                            LabelFlag::WordWrap);
    m_title->setFont(weighted(TextStyle::TitleMedium, true));
    m_body = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::onSurfaceVariant,
                           LabelFlag::WordWrap);
    m_body->setTextFormat(Qt::RichText);
    layout->addWidget(m_badge);
    layout->addWidget(m_title);
    layout->addWidget(m_body);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(8);
    m_skip = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Pular"));
    m_next = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Próximo"));
    buttons->addStretch(1);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);

    connect(m_skip, &MaterialButton::clicked, controller, &TutorialController::skip);
    connect(m_next, &MaterialButton::clicked, controller, &TutorialController::next);
    connect(controller, &TutorialController::changed, this, &TutorialOverlay::relayout);

    // Resize and layout events on the host reach eventFilter and keep the overlay and card in step
    // with it.
    host->installEventFilter(this);
    setGeometry(host->rect());
    raise();
    relayout();
    setFocus();
}

QString TutorialOverlay::badgeText() const
{
    return m_badge->text();
}

QString TutorialOverlay::titleText() const
{
    return m_title->text();
}

QString TutorialOverlay::bodyText() const
{
    return m_body->text();
}

QWidget *TutorialOverlay::target() const
{
    // No hole while closed, on the welcome card, or for a step without a target name.
    if (!m_controller->isRunning() || m_controller->isWelcomeShown())
        return nullptr;
    const QString name = m_controller->currentStep().target;
    if (name.isEmpty())
        return nullptr;
    return findTutorialTarget(m_host, tutorialKey(name));
}

void TutorialOverlay::updateTexts()
{
    if (m_controller->isWelcomeShown()) {
        m_badge->setText(QStringLiteral("Boas-vindas"));
        m_title->setText(QStringLiteral("Bem-vindo ao Vendimo!"));
        m_body->setText(QStringLiteral(
            "Nos próximos passos vamos apresentar os recursos principais do Vendimo. Você pode "
            "pular a qualquer momento.<br><br>Para ver esta apresentação novamente depois, "
            "acesse: Meu Perfil &gt; Sobre &gt; Ver apresentação do app."));
        m_next->setText(QStringLiteral("Começar"));
        return;
    }
    // E.g. with 5 steps, index 4 shows "Passo 5 de 5" and the button reads "Concluir".
    const int count = int(tutorialSteps().size());
    const int index = m_controller->stepIndex();
    const TutorialStep &step = m_controller->currentStep();
    m_badge->setText(QStringLiteral("Passo %1 de %2").arg(index + 1).arg(count));
    m_title->setText(step.title);
    // The body label uses rich text, so the step body goes through tutorialBodyHtml.
    m_body->setText(tutorialBodyHtml(step.body));
    m_next->setText(index + 1 == count ? QStringLiteral("Concluir") : QStringLiteral("Próximo"));
}

void TutorialOverlay::relayout()
{
    // Cleared first, so host events raised during this pass can schedule one more relayout.
    m_relayoutPending = false;
    // A closed tour leaves texts and geometry as they were.
    if (!m_controller->isRunning())
        return;
    if (m_host)
        setGeometry(m_host->rect());
    updateTexts();

    m_hole.reset();
    if (QWidget *control = target()) {
        // The control is no child of the overlay: meet in the window's coordinates.
        QWidget *window = control->window();
        // The control's top-left goes up to its window and back down into the overlay's
        // coordinates.
        const QRect rect(mapFrom(window, control->mapTo(window, QPoint(0, 0))), control->size());
        // A control squeezed to nothing or scrolled out of the window has no place to show.
        if (!rect.isEmpty() && rect.intersects(this->rect()))
            m_hole = rect;
    }

    // Mirrors placeTutorialCard's width (340 at most, 16 each side), so the measured height
    // matches the width the card will get.
    const int width = std::min(340, this->width() - 32);
    const int wanted
        = m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    // No padding is passed, so the card uses only the 12-pixel gap from the overlay's edges.
    m_card->setGeometry(placeTutorialCard(m_hole, size(), wanted));
    m_card->raise();
    update();
}

void TutorialOverlay::scheduleRelayout()
{
    // The shell settles its layout in the same pass that resized it; measure after it.
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    QTimer::singleShot(0, this, &TutorialOverlay::relayout);
}

void TutorialOverlay::revealTarget()
{
    if (QWidget *control = target()) {
        // Only the nearest scroll area around the control is asked to scroll it into view.
        for (QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(parent)) {
                area->ensureWidgetVisible(control);
                break;
            }
        }
    }
    relayout();
}

bool TutorialOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        scheduleRelayout();
    // The base result is returned, so the host still handles its own events.
    return QWidget::eventFilter(watched, event);
}

void TutorialOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shade;
    shade.addRect(rect());
    if (m_hole) {
        QPainterPath hole;
        hole.addRoundedRect(QRectF(*m_hole), holeRadius, holeRadius);
        // The hole is cut out of the shade path, so the control under it is not darkened.
        shade = shade.subtracted(hole);
    }
    painter.fillPath(shade, QColor(0, 0, 0, shadeAlpha));
    if (m_hole) {
        painter.setPen(QPen(QColor(AppColors::primary), outlineWidth));
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel outline lies inside the hole's edge.
        painter.drawRoundedRect(QRectF(*m_hole).adjusted(1, 1, -1, -1), holeRadius, holeRadius);
    }
}

void TutorialOverlay::mousePressEvent(QMouseEvent *event)
{
    // Hit-tested against the stored hole in overlay coordinates.
    if (m_hole && m_hole->contains(event->position().toPoint()))
        m_controller->next();
    // Accepted even outside the hole, so no click reaches the page beneath.
    event->accept();
}

void TutorialOverlay::keyPressEvent(QKeyEvent *event)
{
    // The back key (Esc) would pop the page beneath; the tour closes only through its buttons.
    event->accept();
}
