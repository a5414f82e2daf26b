/*
 * Search control that swaps a search icon for a back arrow and a fixed-width text field, sliding
 * the field in from the right and fading it in. expand() and collapse() flip m_expanded at once
 * and run one shared QVariantAnimation from the current m_progress toward 1 or 0. Each animation
 * step goes to applyProgress, which places all three children for that progress, and resizeEvent
 * re-applies the last progress. The animation's finished handler hides the arrow and field only
 * after a fold. m_clearing keeps collapse()'s own clearing of the field from being forwarded as an
 * ordinary text change.
 */
#include "shared/widgets/sliding_search_bar.h"

#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// Pixels between the back arrow and the field; sizeHint and applyProgress both use it, so the
// laid-out width matches the resting position.
constexpr int kGap = 4;

} // namespace

SlidingSearchBar::SlidingSearchBar(const QString &hintText, QWidget *parent)
    : QWidget(parent)
{
    m_search = new IconButton(QStringLiteral("search"), this);
    m_search->setToolTip(QStringLiteral("Buscar"));
    m_back = new IconButton(QStringLiteral("arrow_back"), this);
    m_back->setToolTip(QStringLiteral("Fechar busca"));
    m_field = new TextField(QString(), this);
    m_field->setDense(true);
    m_field->setPlaceholderText(hintText);
    m_field->setFixedWidth(kFieldWidth);
    m_field->lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText);
    // applyProgress sets this effect's opacity equal to the progress, so the field is fully
    // transparent when folded and opaque when open.
    m_opacity = new QGraphicsOpacityEffect(m_field);
    m_field->setGraphicsEffect(m_opacity);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kDurationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyProgress(value.toReal()); });
    // This runs at the end of both directions; only a finished fold hides the arrow and field,
    // then updateGeometry lets sizeHint shrink back to the icon's width.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_expanded) {
            m_back->hide();
            m_field->hide();
            updateGeometry();
        }
    });

    connect(m_search, &IconButton::clicked, this, &SlidingSearchBar::expand);
    connect(m_back, &IconButton::clicked, this, &SlidingSearchBar::collapse);
    // Field edits are forwarded one for one; the clearing done inside collapse() is skipped,
    // because collapse() emits its own single empty string when needed.
    connect(m_field, &TextField::textChanged, this, [this](const QString &text) {
        if (!m_clearing)
            emit textChanged(text);
    });

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Starts folded: at progress 0 the field sits a full field width to the right of its resting x
    // and is invisible.
    applyProgress(0.0);
    m_back->hide();
    m_field->hide();
}

QString SlidingSearchBar::text() const
{
    return m_field->text();
}

QSize SlidingSearchBar::sizeHint() const
{
    const QSize button = m_search->sizeHint();
    const int height = qMax(button.height(), m_field->sizeHint().height());
    // Folded, the bar takes only its icon's room in the app bar.
    if (!m_expanded && !m_field->isVisible())
        return {button.width(), height};
    // The wide hint also holds while the field is still visible during a fold. Example: a 40 px
    // button gives 40 + 4 + 220 = 264.
    return {button.width() + kGap + kFieldWidth, height};
}

void SlidingSearchBar::expand()
{
    if (m_expanded)
        return;
    m_expanded = true;
    m_search->hide();
    m_back->show();
    m_field->show();
    // The wider hint is requested before the animation starts, so applyProgress can measure
    // against the new width once the layout resizes the bar.
    updateGeometry();
    m_animation->stop();
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Starting from m_progress instead of 0 lets an unfold that interrupts a fold continue from
    // where the field currently is.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(1.0);
    m_animation->start();
    // After the frame that shows the field, so the focus lands on a visible widget.
    QTimer::singleShot(0, m_field, [field = m_field] { field->lineEdit()->setFocus(); });
}

void SlidingSearchBar::collapse()
{
    if (!m_expanded)
        return;
    m_expanded = false;
    // Captured before clearing, because the empty-text signal below depends on whether there was
    // anything to clear.
    const bool hadText = !m_field->text().isEmpty();
    m_clearing = true;
    m_field->setText(QString());
    m_clearing = false;
    m_field->lineEdit()->clearFocus();
    // The list shows everything again; an empty search changed nothing, so it stays silent.
    if (hadText)
        emit textChanged(QString());
    m_animation->stop();
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(0.0);
    m_animation->start();
    // The icon comes back at once, without sliding.
    m_search->show();
}

void SlidingSearchBar::applyProgress(qreal progress)
{
    m_progress = progress;
    const QSize button = m_search->sizeHint();
    const int fieldHeight = m_field->sizeHint().height();
    // Field and buttons are centred vertically in whatever height the bar is given.
    const int top = (height() - fieldHeight) / 2;
    // The field rests against the right edge, however wide the bar is laid out.
    const int restingX = qMax(button.width() + kGap, width() - kFieldWidth);
    // From the right edge to its place.
    const int x = restingX + qRound((1.0 - progress) * kFieldWidth);
    m_field->setGeometry(x, top, kFieldWidth, fieldHeight);
    m_opacity->setOpacity(progress);
    const int buttonTop = (height() - button.height()) / 2;
    // The back arrow is pinned to the left and the search icon to the right edge, on every step,
    // whether or not they are shown.
    m_back->setGeometry(QRect(QPoint(0, buttonTop), button));
    m_search->setGeometry(QRect(QPoint(width() - button.width(), buttonTop), button));
}

void SlidingSearchBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width moves restingX and the search icon's x, so the children are re-placed at the
    // current progress.
    applyProgress(m_progress);
}
