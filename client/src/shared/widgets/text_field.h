#pragma once

#include <QWidget>

class IconButton;
class QLineEdit;
class QPlainTextEdit;
class QVariantAnimation;

// A Material 3 outlined text field: floating label, placeholder, helper or error text below,
// prefix and suffix texts, a leading icon, trailing icon buttons, a password visibility toggle
// and a read-only mode. The editor itself is a QLineEdit, reachable for validators and masks,
// or a QPlainTextEdit once the field shows more than one line.
class TextField : public QWidget
{
    Q_OBJECT

public:
    explicit TextField(const QString &label = {}, QWidget *parent = nullptr);

    // The one-line editor; null while the field shows more lines.
    QLineEdit *lineEdit() const;
    // The multi-line editor; null while the field shows one line.
    QPlainTextEdit *plainTextEdit() const;
    // Whichever of the two takes the typing.
    QWidget *editor() const;

    // Lines shown at once (1 by default). With more, the field grows to fit them, wraps words
    // and scrolls past them; Tab still moves to the next field, Enter still emits returnPressed
    // and Shift+Enter breaks the line. Password mode, prefix and suffix are one-line features.
    void setLineCount(int lines);
    int lineCount() const;

    QString text() const;
    void setText(const QString &text);

    QString label() const;
    void setLabel(const QString &label);

    QString placeholderText() const;
    void setPlaceholderText(const QString &text);

    QString helperText() const;
    void setHelperText(const QString &text);

    // A non-empty error replaces the helper text and turns the outline and label to the error
    // colour; an empty one clears the error.
    QString errorText() const;
    void setErrorText(const QString &text);
    bool hasError() const;
    // What shows under the field: the error when there is one, else the helper text.
    QString supportingText() const;

    QString prefixText() const;
    void setPrefixText(const QString &text);
    QString suffixText() const;
    void setSuffixText(const QString &text);

    void setLeadingIconName(const QString &name);
    // Icon buttons at the end of the field, in the order they are added.
    IconButton *addTrailingButton(const QString &iconName, const QString &toolTip);

    // Hides the text and adds the eye button that shows it again.
    void setPasswordMode(bool enabled);
    bool isPasswordMode() const;
    bool isPasswordVisible() const;
    void setPasswordVisible(bool visible);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // 40 px high instead of 56, for search fields in bars.
    void setDense(bool dense);

    bool isLabelFloating() const;

    // The field shows a choice made elsewhere (a drop-down): nothing can be typed or selected
    // in it, a click reaches the field's owner, and it still reacts to pointer and focus.
    void setChoiceMode(bool enabled);
    bool isChoiceMode() const;
    // Draws the field as focused whatever holds the focus (a drop-down with its menu open).
    void setActiveLook(bool active);
    // The outlined box, without the floating label's margin above it and the supporting text.
    QRect outlineGeometry() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textChanged(const QString &text);
    void textEdited(const QString &text);
    void returnPressed();
    void editingFinished();
    // The eye button (or setPasswordVisible) showed or hid the password.
    void passwordVisibilityChanged(bool visible);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLineEdit();
    void createPlainTextEdit();
    void adoptEditor(QWidget *editor);
    void onTextChanged(const QString &text);
    void onPasswordToggled(bool visible);
    void updateFloating(bool animate);
    void updatePlaceholder();
    void layoutChildren();
    QRectF fieldRect() const;
    int fieldHeight() const;
    qreal firstLineCenterY() const;
    int oneLineFieldHeight() const;
    qreal editorLineHeight() const;
    int multiLineEditorHeight() const;
    int contentLeft() const;
    int trailingWidth() const;
    QColor accentColor() const;
    bool showsFocus() const;

    QLineEdit *m_lineEdit = nullptr;
    QPlainTextEdit *m_plainTextEdit = nullptr;
    QWidget *m_editor = nullptr;
    QVariantAnimation *m_labelAnimation = nullptr;
    IconButton *m_passwordToggle = nullptr;
    QList<IconButton *> m_trailingButtons;
    QString m_label;
    QString m_placeholder;
    QString m_helperText;
    QString m_errorText;
    QString m_prefixText;
    QString m_suffixText;
    QString m_leadingIconName;
    qreal m_labelProgress = 0.0;
    bool m_floating = false;
    bool m_dense = false;
    bool m_activeLook = false;
    bool m_choiceMode = false;
    // setText is running: the change is not the person's edit.
    bool m_settingText = false;
    int m_lineCount = 1;
};
