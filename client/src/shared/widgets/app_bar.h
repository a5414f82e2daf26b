#pragma once

#include <QWidget>

class IconButton;
class QHBoxLayout;

// A Material 3 small top app bar: optional back arrow, the title aligned to the start (never
// centred) and trailing actions. The back arrow asks the hosting navigator to close the page,
// which lets the page refuse (Page::canClose).
class AppBar : public QWidget
{
    Q_OBJECT

public:
    // Automatic shows the arrow when the bar's page has a page under it in the navigator.
    enum class BackButton { Automatic, Always, Never };

    explicit AppBar(const QString &title = {}, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);

    void setBackButton(BackButton mode);
    IconButton *backButton() const;

    IconButton *addAction(const QString &iconName, const QString &toolTip);
    void addActionWidget(QWidget *widget);

    QSize sizeHint() const override;

signals:
    // After the navigator has been asked to close the page.
    void backClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onBackClicked();
    void updateBackVisibility();

    IconButton *m_back = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QString m_title;
    BackButton m_backMode = BackButton::Automatic;
};
