#pragma once

#include <QAbstractButton>

class CircularProgress;

// A Material 3 common button: filled for the main action of a view, tonal for a secondary
// emphasis, outlined and text for lesser ones. Height 40, fully rounded, optional leading icon
// named from the Material icon font.
class MaterialButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Variant { Filled, Tonal, Outlined, Text };

    explicit MaterialButton(Variant variant, const QString &text = {}, QWidget *parent = nullptr);
    explicit MaterialButton(const QString &text = {}, QWidget *parent = nullptr);

    Variant variant() const;
    void setVariant(Variant variant);

    QString iconName() const;
    void setIconName(const QString &name);

    // Error colours for actions that delete or discard ("Excluir").
    bool isDestructive() const;
    void setDestructive(bool destructive);

    // Replaces the primary colour, for buttons on inverse surfaces (the snack-bar action).
    void setAccentColor(const QColor &color);

    // A small progress circle in place of the label while the button's action runs. The label
    // keeps its place, so the button does not change size.
    bool isBusy() const;
    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Colors
    {
        QColor container;
        QColor content;
        QColor outline;
    };
    Colors colors() const;
    void placeProgress();

    Variant m_variant;
    QString m_iconName;
    QColor m_accentColor;
    bool m_destructive = false;
    bool m_busy = false;
    CircularProgress *m_progress = nullptr;
};
