#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

class IconButton;
class PopupMenu;
class TextField;

// A Material 3 outlined drop-down (exposed dropdown menu): it looks like an outlined text
// field with a label, helper and error text, shows the chosen item and opens a menu of the
// items under itself. Click, Space, Enter or Alt+Down open the menu; Up and Down change the
// choice without it.
class DropdownField : public QWidget
{
    Q_OBJECT

public:
    explicit DropdownField(const QString &label = {}, QWidget *parent = nullptr);
    ~DropdownField() override;

    void addItem(const QString &text, const QVariant &value = {});
    void setItems(const QStringList &texts);
    void clear();
    int count() const;
    QString itemText(int index) const;
    QVariant itemData(int index) const;
    int findData(const QVariant &value) const;

    // -1 when nothing is chosen. Emits currentChanged only when the choice really changes.
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString currentText() const;
    QVariant currentData() const;

    // Shown in the field while nothing is chosen ("Selecionar"); empty leaves the label
    // resting inside the field.
    void setEmptyText(const QString &text);

    QString label() const;
    void setLabel(const QString &label);
    void setHelperText(const QString &text);
    void setErrorText(const QString &text);
    QString errorText() const;
    void setLeadingIconName(const QString &name);

    // The field that draws the control, for tests and layout alignment.
    TextField *field() const;

    void openMenu();
    bool isMenuOpen() const;
    PopupMenu *menu() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);
    // The user chose an item in the menu or with the arrow keys.
    void activated(int index);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        QString text;
        QVariant data;
    };

    void onMenuFinished(const QVariant &result);
    void choose(int index);
    void showCurrent();

    TextField *m_field = nullptr;
    IconButton *m_arrow = nullptr;
    QPointer<PopupMenu> m_menu;
    QList<Item> m_items;
    QString m_emptyText;
    int m_current = -1;
};
