#pragma once

#include <QStringList>
#include <QWidget>

class DropdownField;
class QScrollArea;

// Every control of the Material kit in every state it can show (enabled, hovered, pressed,
// focused, disabled, error), section by section, over the brand background, and buttons that
// open each dialog, sheet, menu and snack bar. `vendimo --gallery` opens it; a test renders
// it to pictures.
class KitGallery : public QWidget
{
    Q_OBJECT

public:
    explicit KitGallery(QWidget *parent = nullptr);

    // Short names of the sections, in display order ("buttons", "text_fields"...).
    QStringList sectionNames() const;
    QWidget *section(const QString &name) const;
    // The scrolled column that holds every section.
    QWidget *content() const;

    // Short names of what openOverlay can show ("dialog", "sheet", "menu"...).
    static QStringList overlayNames();
    // Opens one overlay over the gallery, as its button in the last section does.
    void openOverlay(const QString &name);

private:
    void addSection(const QString &name, const QString &title, QWidget *body);
    QWidget *buildOverlayButtons();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QStringList m_names;
    QList<QWidget *> m_sections;
    DropdownField *m_menuDropdown = nullptr;
};
