#pragma once

#include "shared/widgets/material_button.h"
#include "shared/widgets/modal_overlay.h"

class QBoxLayout;
class QLabel;

// Base of the program's dialogs: a 28 px rounded panel centred in the window with an optional
// headline, a message or custom content, and actions aligned to the end. Custom dialogs add
// their fields with setContent and finish with done(value).
class MaterialDialog : public ModalOverlay
{
    Q_OBJECT

public:
    explicit MaterialDialog(QWidget *context, const QString &title = {});

    QString title() const;
    void setTitle(const QString &title);
    void setMessage(const QString &message);
    void setContent(QWidget *content);

    // A button that closes the dialog with `result`.
    MaterialButton *addAction(const QString &text, const QVariant &result,
                              MaterialButton::Variant variant = MaterialButton::Variant::Text);
    // A button whose click the caller handles (validate, then done()).
    MaterialButton *addButton(const QString &text,
                              MaterialButton::Variant variant = MaterialButton::Variant::Text);

    // Width of the panel; by default it follows the content between 280 and 560 px.
    void setPanelWidth(int width);

protected:
    QRect panelGeometry(const QRect &area) const override;
    void paintPanel(QPainter &painter, const QRectF &panelRect) const override;

    QBoxLayout *bodyLayout() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QBoxLayout *m_body = nullptr;
    QBoxLayout *m_actions = nullptr;
    int m_panelWidth = 0;
};
