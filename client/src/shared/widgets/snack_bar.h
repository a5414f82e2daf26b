#pragma once

#include <QWidget>

class MaterialButton;
class QLabel;

// A Material snack bar: a short message on the inverse surface at the bottom of the window,
// with an optional action. Shown through SnackBarHost, one at a time:
//
//     SnackBar *bar = SnackBar::showMessage(this, "Produto excluído", "Desfazer");
//     connect(bar, &SnackBar::actionTriggered, this, &ProductsPage::onUndo);
class SnackBar : public QWidget
{
    Q_OBJECT

public:
    explicit SnackBar(const QString &message, const QString &actionText = {},
                      QWidget *parent = nullptr);

    QString message() const;
    QString actionText() const;

    // Shows a snack bar at the bottom of `context`'s window, after the ones already there.
    static SnackBar *showMessage(QWidget *context, const QString &message,
                                 const QString &actionText = {});

    QSize sizeHint() const override;

signals:
    void actionTriggered();
    // Hidden after its time or by its action.
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    MaterialButton *m_action = nullptr;
};
