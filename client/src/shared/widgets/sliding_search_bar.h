#pragma once

#include <QWidget>

class IconButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class TextField;

// A search for app bars: a search icon that unfolds into a back arrow and a 220 px field. The
// field slides in from the right while fading in; folding clears the search.
class SlidingSearchBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 220;
    static constexpr int kFieldWidth = 220;

    explicit SlidingSearchBar(const QString &hintText, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void expand();
    void collapse();

    QString text() const;
    TextField *field() const { return m_field; }
    IconButton *searchButton() const { return m_search; }
    IconButton *backButton() const { return m_back; }

    QSize sizeHint() const override;

signals:
    // Every change of the text, and "" once when folding a non-empty search.
    void textChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyProgress(qreal progress);

    bool m_expanded = false;
    bool m_clearing = false;
    qreal m_progress = 0.0;
    IconButton *m_search = nullptr;
    IconButton *m_back = nullptr;
    TextField *m_field = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QVariantAnimation *m_animation = nullptr;
};
