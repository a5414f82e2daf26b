/*
 * Outlined text field that owns one editor at a time (a QLineEdit for one line, a QPlainTextEdit
 * for several) and paints everything else itself: outline, floating label, leading icon, prefix
 * and suffix, and supporting text. Both editors report through onTextChanged, and an event filter
 * on the editor catches focus changes and, for the multi-line editor, Enter. updateFloating
 * decides whether the label floats and moves m_labelProgress between 0 (resting inside) and 1 (on
 * the border). layoutChildren places the editor and trailing buttons from that progress, and
 * paintEvent interpolates the label's position, scale and the outline gap from it. setLineCount
 * swaps the editor and carries over its text, read-only state, choice mode and focus.
 */
#include "shared/widgets/text_field.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_paint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVariantAnimation>
#include <QtMath>

namespace {

// The floating label sits on the top border line, so half of it lies above the outline.
constexpr int topMargin = 8;
constexpr int horizontalPadding = 16;
constexpr int supportingGap = 4;
constexpr int supportingHeight = 16;
constexpr int leadingIconSize = 24;
// The floating label is drawn at three quarters of the resting font's size.
constexpr qreal floatingScale = 12.0 / 16.0;
// Subtracted from the QLineEdit's x so its text starts exactly at contentLeft, where the resting
// label starts.
constexpr int editorTextInset = 2;

} // namespace

TextField::TextField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_labelAnimation(new QVariantAnimation(this))
    , m_label(label)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The editor must exist before updateFloating, which reads its focus and text.
    createLineEdit();

    m_labelAnimation->setDuration(150);
    m_labelAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Every step relays the children as well as repainting, because prefix and suffix take room
    // only once progress passes 0.99.
    connect(m_labelAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) {
                m_labelProgress = value.toReal();
                layoutChildren();
                update();
            });

    // Sets the initial label state without animating.
    updateFloating(false);
}

void TextField::createLineEdit()
{
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setFrame(false);
    // The line edit's textChanged passes through onTextChanged, which updates the label before
    // re-emitting.
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TextField::onTextChanged);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &TextField::textEdited);
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &TextField::returnPressed);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &TextField::editingFinished);
    adoptEditor(m_lineEdit);
}

void TextField::createPlainTextEdit()
{
    m_plainTextEdit = new QPlainTextEdit(this);
    m_plainTextEdit->setFrameShape(QFrame::NoFrame);
    m_plainTextEdit->setTabChangesFocus(true);
    m_plainTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field is only a few lines high: a scroll bar would take the room of the text, and
    // the wheel and the cursor still scroll.
    m_plainTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_plainTextEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Without the document's margin the first line starts where the one-line editor's text does.
    m_plainTextEdit->document()->setDocumentMargin(0);
    // QPlainTextEdit's textChanged carries no text, so it is read here. textEdited is suppressed
    // while setText is writing, to mirror QLineEdit's user-only textEdited.
    connect(m_plainTextEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString current = text();
        onTextChanged(current);
        if (!m_settingText)
            emit textEdited(current);
    });
    adoptEditor(m_plainTextEdit);
}

// Shared setup for either editor. The focus proxy sends focus given to the field into the editor,
// and the event filter drives label floating from the editor's focus changes.
void TextField::adoptEditor(QWidget *editor)
{
    editor->setFont(AppTypography::font(m_dense ? TextStyle::BodyMedium : TextStyle::BodyLarge));
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field paints its own container; the editor only draws text and cursor.
    QPalette palette = editor->palette();
    // A transparent base lets the outline painted by the field show through the editor.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, AppColors::onSurface);
    palette.setColor(QPalette::Disabled, QPalette::Text, MaterialPaint::disabledContent());
    editor->setPalette(palette);
    editor->installEventFilter(this);
    setFocusProxy(editor);
    m_editor = editor;
    editor->show();
}

QLineEdit *TextField::lineEdit() const
{
    return m_lineEdit;
}

QPlainTextEdit *TextField::plainTextEdit() const
{
    return m_plainTextEdit;
}

QWidget *TextField::editor() const
{
    return m_editor;
}

void TextField::setLineCount(int lines)
{
    // Values below 1 become 1. The editor is replaced only when crossing between one line and
    // several; going from 3 to 5 lines only resizes.
    lines = qMax(1, lines);
    if (lines == m_lineCount)
        return;
    const bool wasMultiLine = m_lineCount > 1;
    m_lineCount = lines;
    if (wasMultiLine != (lines > 1)) {
        const QString current = text();
        const bool readOnly = isReadOnly();
        const bool hadFocus = m_editor->hasFocus();
        // Password mode works only with the one-line editor; turning it off first removes its
        // toggle button before that editor goes.
        setPasswordMode(false);
        QWidget *old = m_editor;
        old->removeEventFilter(this);
        // Both typed pointers are cleared so the create call leaves exactly one of them set for
        // text(), setText() and the other dual-editor code.
        m_editor = nullptr;
        m_lineEdit = nullptr;
        m_plainTextEdit = nullptr;
        if (lines > 1)
            createPlainTextEdit();
        else
            createLineEdit();
        // The old editor is deleted only after the new one has taken over as focus proxy and
        // m_editor.
        delete old;
        // Blocks the field's own signals, so restoring the text does not emit textChanged to
        // outside listeners.
        const QSignalBlocker blocker(this);
        setText(current);
        setReadOnly(readOnly);
        // Choice mode is re-applied because its mouse and context-menu settings live on the editor
        // that was just replaced.
        if (m_choiceMode)
            setChoiceMode(true);
        if (hadFocus)
            m_editor->setFocus();
    }
    updateFloating(false);
    updateGeometry();
    layoutChildren();
    update();
}

int TextField::lineCount() const
{
    return m_lineCount;
}

QString TextField::text() const
{
    // Exactly one of the two editor pointers is set at any time, so the other is the fallback.
    return m_lineEdit ? m_lineEdit->text() : m_plainTextEdit->toPlainText();
}

void TextField::setText(const QString &text)
{
    if (m_lineEdit) {
        m_lineEdit->setText(text);
        return;
    }
    // Like QLineEdit, an unchanged text is no change (and keeps the cursor where it is).
    if (text == m_plainTextEdit->toPlainText())
        return;
    // Flags the programmatic change so the plain-text handler skips textEdited.
    m_settingText = true;
    m_plainTextEdit->setPlainText(text);
    m_settingText = false;
}

QString TextField::label() const
{
    return m_label;
}

void TextField::setLabel(const QString &label)
{
    m_label = label;
    updateFloating(false);
    update();
}

QString TextField::placeholderText() const
{
    return m_placeholder;
}

void TextField::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    updatePlaceholder();
}

QString TextField::helperText() const
{
    return m_helperText;
}

void TextField::setHelperText(const QString &text)
{
    // The geometry changes only when the supporting line appears or disappears, since sizeHint
    // adds its height; changing the helper from one non-empty text to another only repaints.
    const bool hadSupporting = !supportingText().isEmpty();
    m_helperText = text;
    if (hadSupporting != !supportingText().isEmpty())
        updateGeometry();
    update();
}

QString TextField::errorText() const
{
    return m_errorText;
}

void TextField::setErrorText(const QString &text)
{
    const bool hadSupporting = !supportingText().isEmpty();
    // A non-empty error hides the helper text, so clearing it can bring the helper back in the
    // same band.
    m_errorText = text;
    if (hadSupporting != !supportingText().isEmpty())
        updateGeometry();
    update();
}

bool TextField::hasError() const
{
    return !m_errorText.isEmpty();
}

QString TextField::supportingText() const
{
    return m_errorText.isEmpty() ? m_helperText : m_errorText;
}

QString TextField::prefixText() const
{
    return m_prefixText;
}

void TextField::setPrefixText(const QString &text)
{
    m_prefixText = text;
    layoutChildren();
    update();
}

QString TextField::suffixText() const
{
    return m_suffixText;
}

void TextField::setSuffixText(const QString &text)
{
    m_suffixText = text;
    layoutChildren();
    update();
}

void TextField::setLeadingIconName(const QString &name)
{
    m_leadingIconName = name;
    layoutChildren();
    update();
}

IconButton *TextField::addTrailingButton(const QString &iconName, const QString &toolTip)
{
    // Buttons are laid out from the right in reverse order, so the first one added ends up
    // leftmost.
    auto *button = new IconButton(iconName, this);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    m_trailingButtons.append(button);
    button->show();
    layoutChildren();
    return button;
}

void TextField::setPasswordMode(bool enabled)
{
    // Ignored in multi-line mode and when the requested state is already set.
    if (enabled == isPasswordMode() || !m_lineEdit)
        return;
    if (enabled) {
        m_passwordToggle = addTrailingButton(QStringLiteral("visibility"),
                                             QStringLiteral("Mostrar senha"));
        // Checked means the password is shown; the checked icon swaps to the crossed-out eye.
        m_passwordToggle->setCheckable(true);
        m_passwordToggle->setCheckedIconName(QStringLiteral("visibility_off"));
        connect(m_passwordToggle, &IconButton::toggled, this, &TextField::onPasswordToggled);
        m_lineEdit->setEchoMode(QLineEdit::Password);
    } else {
        // Taken out of the list before deletion so the following layoutChildren no longer reserves
        // its width.
        m_trailingButtons.removeOne(m_passwordToggle);
        delete m_passwordToggle;
        m_passwordToggle = nullptr;
        m_lineEdit->setEchoMode(QLineEdit::Normal);
        layoutChildren();
    }
}

bool TextField::isPasswordMode() const
{
    return m_passwordToggle != nullptr;
}

bool TextField::isPasswordVisible() const
{
    // Without a line edit there is nothing masked, so the text counts as visible.
    return !m_lineEdit || m_lineEdit->echoMode() == QLineEdit::Normal;
}

void TextField::setPasswordVisible(bool visible)
{
    // Goes through the button, so a real change runs onPasswordToggled and emits
    // passwordVisibilityChanged.
    if (m_passwordToggle)
        m_passwordToggle->setChecked(visible);
}

void TextField::onPasswordToggled(bool visible)
{
    m_lineEdit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    m_passwordToggle->setToolTip(visible ? QStringLiteral("Ocultar senha")
                                         : QStringLiteral("Mostrar senha"));
    emit passwordVisibilityChanged(visible);
}

void TextField::setReadOnly(bool readOnly)
{
    if (m_lineEdit)
        m_lineEdit->setReadOnly(readOnly);
    else
        m_plainTextEdit->setReadOnly(readOnly);
    update();
}

bool TextField::isReadOnly() const
{
    return m_lineEdit ? m_lineEdit->isReadOnly() : m_plainTextEdit->isReadOnly();
}

void TextField::setDense(bool dense)
{
    m_dense = dense;
    m_editor->setFont(AppTypography::font(dense ? TextStyle::BodyMedium : TextStyle::BodyLarge));
    updateGeometry();
    layoutChildren();
    update();
}

bool TextField::isLabelFloating() const
{
    return m_floating;
}

void TextField::setChoiceMode(bool enabled)
{
    m_choiceMode = enabled;
    // Choice mode makes the editor read-only and transparent to the mouse, so clicks land on the
    // field itself (see mousePressEvent) and it acts as a clickable picker.
    setReadOnly(enabled);
    m_editor->setAttribute(Qt::WA_TransparentForMouseEvents, enabled);
    m_editor->setContextMenuPolicy(enabled ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::IBeamCursor);
    update();
}

bool TextField::isChoiceMode() const
{
    return m_choiceMode;
}

void TextField::setActiveLook(bool active)
{
    if (m_activeLook == active)
        return;
    m_activeLook = active;
    updateFloating(true);
    update();
}

QRect TextField::outlineGeometry() const
{
    return fieldRect().toRect();
}

bool TextField::showsFocus() const
{
    // The active look forces the focused appearance. Otherwise editor focus or a focused preview
    // state counts, and a read-only field shows focus only in choice mode.
    if (m_activeLook)
        return true;
    const bool focused = m_editor->hasFocus()
                         || MaterialPaint::previewState(this) == MaterialPaint::PreviewState::Focused;
    return focused && (!isReadOnly() || m_choiceMode);
}

int TextField::oneLineFieldHeight() const
{
    return m_dense ? AppShapes::denseFieldHeight : AppShapes::fieldHeight;
}

int TextField::fieldHeight() const
{
    if (m_lineCount == 1)
        return oneLineFieldHeight();
    // The padding above the first line and below the last is the one-line field's.
    return oneLineFieldHeight() - qRound(editorLineHeight()) + multiLineEditorHeight();
}

qreal TextField::editorLineHeight() const
{
    // The plain text layout stacks lines with their leading included.
    return QFontMetricsF(m_editor->font()).lineSpacing();
}

int TextField::multiLineEditorHeight() const
{
    // Rounded up so the last line is never clipped.
    return qCeil(m_lineCount * editorLineHeight());
}

QSize TextField::sizeHint() const
{
    int height = topMargin + fieldHeight();
    // Room for the supporting line is reserved only while helper or error text is set.
    if (!supportingText().isEmpty())
        height += supportingGap + supportingHeight;
    return {240, height};
}

QSize TextField::minimumSizeHint() const
{
    return {96, sizeHint().height()};
}

QRectF TextField::fieldRect() const
{
    return QRectF(0, topMargin, width(), fieldHeight());
}

int TextField::contentLeft() const
{
    // With a leading icon, content starts after 12 + 24 + 16 = 52 px.
    return m_leadingIconName.isEmpty() ? horizontalPadding : 12 + leadingIconSize + 16;
}

int TextField::trailingWidth() const
{
    int width = 0;
    for (const IconButton *button : m_trailingButtons)
        width += button->sizeHint().width();
    // The total includes a 4 px right margin, matching layoutChildren's width() − 4. With no
    // buttons the plain side padding is used.
    return width == 0 ? horizontalPadding : width + 4;
}

void TextField::onTextChanged(const QString &text)
{
    updateFloating(true);
    emit textChanged(text);
}

void TextField::updateFloating(bool animate)
{
    // With no label, the label counts as always floating, so progress stays at 1 and the affixes
    // are always laid out.
    const bool floating = m_label.isEmpty() || m_editor->hasFocus() || showsFocus()
                          || !text().isEmpty();
    updatePlaceholder();
    // If nothing changed and no animation is running, the progress is snapped and the children
    // relaid, since the geometry may have changed (for example after setLineCount).
    if (floating == m_floating && m_labelAnimation->state() == QAbstractAnimation::Stopped) {
        m_labelProgress = floating ? 1.0 : 0.0;
        layoutChildren();
        return;
    }
    m_floating = floating;
    const qreal target = floating ? 1.0 : 0.0;
    m_labelAnimation->stop();
    // A hidden field jumps straight to the target instead of animating.
    if (animate && isVisible()) {
        m_labelAnimation->setStartValue(m_labelProgress);
        m_labelAnimation->setEndValue(target);
        m_labelAnimation->start();
    } else {
        m_labelProgress = target;
        layoutChildren();
        update();
    }
}

void TextField::updatePlaceholder()
{
    // Placeholder and resting label would overlap: the placeholder only shows once the label
    // has moved up.
    const QString shown = m_label.isEmpty() || showsFocus() ? m_placeholder : QString();
    if (m_lineEdit)
        m_lineEdit->setPlaceholderText(shown);
    else
        m_plainTextEdit->setPlaceholderText(shown);
}

qreal TextField::firstLineCenterY() const
{
    // Always the centre of a one-line field, so icon, buttons and resting label stay on the first
    // line in multi-line mode too.
    return fieldRect().top() + oneLineFieldHeight() / 2.0;
}

void TextField::layoutChildren()
{
    if (!m_editor)
        return;
    const QRectF field = fieldRect();
    const qreal lineCenter = firstLineCenterY();
    int right = width() - 4;
    // Trailing buttons are placed from right − 4 leftward, each centred on the first line.
    for (auto it = m_trailingButtons.crbegin(); it != m_trailingButtons.crend(); ++it) {
        IconButton *button = *it;
        const QSize size = button->sizeHint();
        right -= size.width();
        button->setGeometry(right, qRound(lineCenter - size.height() / 2.0), size.width(),
                            size.height());
    }
    int left = contentLeft();
    if (m_plainTextEdit) {
        // Offsets the plain-text editor so its first line sits where the one-line editor's text
        // would.
        const int top = qRound(field.top() + (oneLineFieldHeight() - editorLineHeight()) / 2.0);
        m_plainTextEdit->setGeometry(left, top, qMax(0, width() - trailingWidth() - left),
                                     multiLineEditorHeight());
        return;
    }
    // Prefix and suffix take room only once the label has fully floated; before that the resting
    // label occupies their place.
    const bool affixesShown = m_labelProgress > 0.99;
    if (affixesShown && !m_prefixText.isEmpty())
        left += m_lineEdit->fontMetrics().horizontalAdvance(m_prefixText);
    int editorRight = width() - trailingWidth();
    if (affixesShown && !m_suffixText.isEmpty())
        editorRight -= m_lineEdit->fontMetrics().horizontalAdvance(m_suffixText) + 4;
    const int editorHeight = m_lineEdit->sizeHint().height();
    // QLineEdit keeps a fixed 2 px margin before its text; shift it so text and label align.
    m_lineEdit->setGeometry(left - editorTextInset, qRound(lineCenter - editorHeight / 2.0),
                            qMax(0, editorRight - left + editorTextInset), editorHeight);
}

void TextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TextField::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the field's padding focus the editor; in choice mode, with the editor ignoring the
    // mouse, this is how a click gives focus.
    if (event->button() == Qt::LeftButton)
        m_editor->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool TextField::event(QEvent *event)
{
    // The gallery pins a preview state through a dynamic property.
    if (event->type() == QEvent::DynamicPropertyChange) {
        // A preview-state property can change showsFocus, so the floating state and placeholder
        // are recomputed without animating.
        updateFloating(false);
        update();
    }
    return QWidget::event(event);
}

void TextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || !m_editor)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        updateFloating(true);
        update();
        // QPlainTextEdit has no editingFinished signal, so losing focus stands in for it.
        if (m_plainTextEdit && event->type() == QEvent::FocusOut)
            emit editingFinished();
    }
    if (m_plainTextEdit && event->type() == QEvent::KeyPress) {
        // Enter keeps meaning "done" as in a one-line field; Shift+Enter breaks the line.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            emit returnPressed();
            emit editingFinished();
            // Consumed, so Enter inserts no newline.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QColor TextField::accentColor() const
{
    if (hasError())
        return AppColors::error;
    return AppColors::primary;
}

void TextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool enabled = isEnabled();
    const bool focused = showsFocus();
    const bool hovered = MaterialPaint::interaction(this, false, false).hovered;
    const QRectF field = fieldRect();
    const QFont restFont = m_editor->font();
    const QFontMetricsF restMetrics(restFont);

    QColor outlineColor = QColor(AppColors::outline);
    qreal outlineWidth = 1.0;
    // Priority: disabled, then error, then focus, then hover. An error outline thickens only while
    // focused, and hover darkens only fields the user can act on.
    if (!enabled) {
        outlineColor = MaterialPaint::disabledContainer();
    } else if (hasError()) {
        outlineColor = AppColors::error;
        outlineWidth = focused ? 2.0 : 1.0;
    } else if (focused) {
        outlineColor = AppColors::primary;
        outlineWidth = 2.0;
    } else if (hovered && (!isReadOnly() || m_choiceMode)) {
        outlineColor = AppColors::onSurface;
    }

    // Label geometry, interpolated between resting inside the field and floating on the border.
    const qreal scale = 1.0 - (1.0 - floatingScale) * m_labelProgress;
    const qreal restX = contentLeft();
    const qreal floatX = horizontalPadding;
    const qreal labelX = restX + (floatX - restX) * m_labelProgress;
    // At rest the label sits on the first line, where the one-line field's text sits.
    const qreal restY = firstLineCenterY();
    // The label's centre moves from the first line's centre up to the top border line.
    const qreal labelCenterY = restY + (field.top() - restY) * m_labelProgress;
    const qreal labelWidth = restMetrics.horizontalAdvance(m_label) * scale;

    painter.save();
    if (!m_label.isEmpty() && m_labelProgress > 0.0) {
        // The outline opens behind the floating label.
        QRegion clip(rect());
        // The cut widens with progress. Example: a fully floated label 80 px wide after scaling
        // clears 88 px, starting 4 px left of the label and running down to 3 px below the top
        // border.
        const qreal gap = (labelWidth + 8) * m_labelProgress;
        clip -= QRegion(QRectF(labelX - 4, 0, gap, field.top() + 3).toAlignedRect());
        painter.setClipRegion(clip);
    }
    MaterialPaint::strokeRoundedRect(painter, field, AppShapes::fieldRadius, outlineColor,
                                     outlineWidth);
    painter.restore();

    if (!m_leadingIconName.isEmpty()) {
        const QRectF iconRect(12, restY - leadingIconSize / 2.0, leadingIconSize,
                              leadingIconSize);
        MaterialIcon::paint(painter, iconRect, m_leadingIconName,
                            enabled ? QColor(AppColors::onSurfaceVariant)
                                    : MaterialPaint::disabledContent());
    }

    const QColor affixColor = enabled ? QColor(AppColors::onSurfaceVariant)
                                      : MaterialPaint::disabledContent();
    if (m_lineEdit && m_labelProgress > 0.99) {
        painter.setFont(restFont);
        painter.setPen(affixColor);
        const QRect editorRect = m_lineEdit->geometry();
        if (!m_prefixText.isEmpty()) {
            const int w = m_lineEdit->fontMetrics().horizontalAdvance(m_prefixText);
            // The prefix ends exactly where the editor's text begins, in the room layoutChildren
            // left by shifting the editor right.
            painter.drawText(QRect(editorRect.left() + editorTextInset - w, editorRect.top(), w,
                                   editorRect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, m_prefixText);
        }
        if (!m_suffixText.isEmpty()) {
            const int w = m_lineEdit->fontMetrics().horizontalAdvance(m_suffixText);
            painter.drawText(QRect(editorRect.right() + 4, editorRect.top(), w + 1, editorRect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, m_suffixText);
        }
    }

    if (!m_label.isEmpty()) {
        QColor labelColor = AppColors::onSurfaceVariant;
        if (!enabled)
            labelColor = MaterialPaint::disabledContent();
        else if (hasError())
            labelColor = AppColors::error;
        else if (focused)
            labelColor = AppColors::primary;
        painter.save();
        painter.setFont(restFont);
        painter.setPen(labelColor);
        // Translating before scaling shrinks the label about its left-centre point, so its start
        // stays at labelX.
        painter.translate(labelX, labelCenterY);
        painter.scale(scale, scale);
        // Measured in unscaled units because of the scale above; the label is elided before it
        // reaches the trailing buttons.
        const qreal available = (width() - trailingWidth() - labelX) / scale;
        const QString shown = restMetrics.elidedText(m_label, Qt::ElideRight, available);
        painter.drawText(QRectF(0, -restMetrics.height() / 2.0, available, restMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.restore();
    }

    const QString supporting = supportingText();
    if (!supporting.isEmpty()) {
        painter.setFont(AppTypography::font(TextStyle::BodySmall));
        painter.setPen(!enabled   ? MaterialPaint::disabledContent()
                       : hasError() ? QColor(AppColors::error)
                                    : QColor(AppColors::onSurfaceVariant));
        // Drawn in the band sizeHint reserves: a 4 px gap under the outline, then 16 px.
        const QRect area(horizontalPadding, qRound(field.bottom()) + supportingGap,
                         width() - 2 * horizontalPadding, supportingHeight);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         MaterialPaint::elided(painter, supporting, area.width()));
    }
}
