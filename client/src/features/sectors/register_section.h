#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class Card;
class MaterialButton;
class QLabel;
class QVBoxLayout;

// One section of a register screen (sectors, units): a heading with its explaining line and,
// for writable sections, the text button "Adicionar", then a card holding the rows or the
// sentence for an empty section. Registers are short, so each row is a widget.
class RegisterSection : public QWidget
{
    Q_OBJECT

public:
    RegisterSection(const QString &title, const QString &line, bool canAdd,
                    QWidget *parent = nullptr);

    QString title() const;
    // Null for a read-only section.
    MaterialButton *addButton() const { return m_add; }

    // Replaces the rows (taking them); none shows `emptyText` in the card.
    void setRows(const QList<QWidget *> &rows, const QString &emptyText);
    QList<QWidget *> rows() const { return m_rows; }
    // The sentence of an empty section, or "" when it has rows.
    QString emptyText() const;

    // What a writable row's icon buttons run.
    struct RowActions
    {
        std::function<void()> edit;
        std::function<void()> toggleStatus;
        std::function<void()> remove;
    };
    // A writable row's trailing widget: `leading` (none when null), then the icon buttons
    // "Editar", "Inativar" or "Ativar" (by `active`) and "Excluir", each named by its tooltip.
    static QWidget *makeRowActions(bool active, RowActions actions, QWidget *leading = nullptr);

signals:
    void addClicked();

private:
    QLabel *m_title = nullptr;
    MaterialButton *m_add = nullptr;
    Card *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QLabel *m_empty = nullptr;
    QList<QWidget *> m_rows;
};
