#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class Card;
class MaterialButton;
class QLabel;
class TutorialController;

// The tour's layer over the whole window: the page darkened except a rounded hole around the
// step's control, and the card explaining it. A tap inside the hole advances like "Próximo";
// other taps, and the back key, do nothing, so the tour only ends through its buttons.
class TutorialOverlay : public QWidget
{
    Q_OBJECT

public:
    TutorialOverlay(TutorialController *controller, QWidget *host);

    // In the overlay's coordinates; nothing when the step highlights no control on screen.
    std::optional<QRect> hole() const { return m_hole; }
    Card *card() const { return m_card; }
    QString badgeText() const;
    QString titleText() const;
    QString bodyText() const;
    MaterialButton *skipButton() const { return m_skip; }
    MaterialButton *nextButton() const { return m_next; }

    // Scrolls the step's control into view when it sits in a scrollable area.
    void revealTarget();
    // Follows the controller and the window; runs again after each change.
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateTexts();
    QWidget *target() const;
    void scheduleRelayout();

    TutorialController *m_controller;
    QPointer<QWidget> m_host;
    std::optional<QRect> m_hole;
    Card *m_card = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    MaterialButton *m_skip = nullptr;
    MaterialButton *m_next = nullptr;
    bool m_relayoutPending = false;
};
