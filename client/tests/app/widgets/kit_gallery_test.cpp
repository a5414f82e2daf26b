// Renders the kit gallery: every section and every overlay becomes a picture (in the test's
// temporary directory, or in VENDIMO_GALLERY_DIR to look at them), and every control must
// draw each of its states differently.
#include "app/app_locale.h"
#include "app/widgets/kit_gallery.h"
#include "shared/widgets/card.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/radio_button.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"

#include <QDir>
#include <QHBoxLayout>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using MaterialPaint::PreviewState;
using Factory = std::function<QWidget *()>;

// Registers the std::function type so data rows can carry a factory and QFETCH can read it back.
Q_DECLARE_METATYPE(Factory)

namespace {

// Counts the distinct colours on a 3-pixel grid rather than in every pixel. A 300x90 image gives
// 100 x 30 = 3000 probes. The result only serves to reject blank or flat renders.
int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

} // namespace

class KitGalleryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySectionRenders();
    void everyOverlayRenders_data();
    void everyOverlayRenders();
    void everyStateLooksDifferent_data();
    void everyStateLooksDifferent();

private:
    // A failed QVERIFY inside this helper marks the test failed but returns only from save, so the
    // calling test keeps going.
    void save(const QImage &image, const QString &name);

    // Holds a directory only when no keep directory is set. QTemporaryDir deletes its contents
    // when destroyed, so those pictures last only as long as this test object.
    std::unique_ptr<QTemporaryDir> m_temporary;
    // The target of every save, whichever directory was chosen.
    QDir m_dir;
};

void KitGalleryTest::initTestCase()
{
    AppLocale::install(*qApp);
    // An unset or empty variable selects a temporary directory; any other value names a directory
    // that is kept.
    const QString kept = qEnvironmentVariable("VENDIMO_GALLERY_DIR");
    if (kept.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
        m_dir = QDir(m_temporary->path());
    } else {
        // mkpath creates any missing parents and also succeeds when the directory already exists.
        QVERIFY(QDir().mkpath(kept));
        m_dir = QDir(kept);
    }
}

void KitGalleryTest::save(const QImage &image, const QString &name)
{
    QVERIFY(!image.isNull());
    // Requires more than 8 sampled colours, so a blank or single-fill image fails. The name in the
    // message shows which picture it was.
    QVERIFY2(colourCount(image) > 8, qPrintable(name));
    QVERIFY(image.save(m_dir.filePath(name + QStringLiteral(".png"))));
}

void KitGalleryTest::everySectionRenders()
{
    KitGallery gallery;
    gallery.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gallery));
    // The pause lets queued layout and paint events run before the sections are grabbed.
    QTest::qWait(100);

    const QStringList names = gallery.sectionNames();
    QVERIFY(names.size() >= 10);
    for (const QString &name : names) {
        QWidget *section = gallery.section(name);
        QVERIFY(section);
        // A section 80 px tall or less counts as collapsed.
        QVERIFY2(section->height() > 80, qPrintable(name));
        save(section->grab().toImage(), QStringLiteral("section_") + name);
    }
    // Saves the scrolled content as a whole and the visible window separately.
    save(gallery.content()->grab().toImage(), QStringLiteral("gallery"));
    save(gallery.grab().toImage(), QStringLiteral("window"));
}

void KitGalleryTest::everyOverlayRenders_data()
{
    QTest::addColumn<QString>("name");
    // Adds one data row for each overlay name, with the name itself as the row tag.
    for (const QString &name : KitGallery::overlayNames())
        QTest::newRow(qPrintable(name)) << name;
}

void KitGalleryTest::everyOverlayRenders()
{
    QFETCH(QString, name);
    KitGallery gallery;
    gallery.resize(1024, 760);
    gallery.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gallery));

    gallery.openOverlay(name);
    QTest::qWait(100);
    // Every overlay except "snack" must leave a ModalOverlay on top of the gallery.
    if (name != QLatin1String("snack"))
        QVERIFY(ModalOverlay::topmost(&gallery));
    save(gallery.grab().toImage(), QStringLiteral("overlay_") + name);
}

void KitGalleryTest::everyStateLooksDifferent_data()
{
    QTest::addColumn<Factory>("make");
    // False excludes the pressed copy from the comparisons, for controls with no pressed look.
    QTest::addColumn<bool>("pressable");
    using V = MaterialButton::Variant;
    QTest::newRow("filled button")
        << Factory([] { return new MaterialButton(V::Filled, QStringLiteral("Salvar")); }) << true;
    QTest::newRow("outlined button")
        << Factory([] { return new MaterialButton(V::Outlined, QStringLiteral("Exportar")); })
        << true;
    QTest::newRow("text button") << Factory([] {
        return new MaterialButton(V::Text, QStringLiteral("Cancelar"));
    }) << true;
    QTest::newRow("icon button") << Factory([] { return new IconButton(QStringLiteral("search")); })
                                 << true;
    QTest::newRow("filter chip") << Factory([] { return new Chip(QStringLiteral("Ativos")); })
                                 << true;
    QTest::newRow("switch") << Factory([] { return new MaterialSwitch; }) << true;
    QTest::newRow("check box") << Factory([] {
        return new CheckBox(QStringLiteral("Manter logado"));
    }) << true;
    QTest::newRow("radio button") << Factory([] {
        return new RadioButton(QStringLiteral("À vista"));
    }) << true;
    QTest::newRow("segmented button") << Factory([] {
        auto *segmented = new SegmentedButton;
        segmented->addSegment(QStringLiteral("Dia"));
        segmented->addSegment(QStringLiteral("Mês"));
        segmented->setCurrentIndex(0);
        return segmented;
    }) << true;
    QTest::newRow("clickable card") << Factory([] {
        auto *card = new Card(Card::Variant::Outlined);
        card->setClickable(true);
        card->setMinimumSize(160, 80);
        return card;
    }) << true;
    QTest::newRow("list row") << Factory([] {
        auto *row = new ListRow(QStringLiteral("Arroz"), QStringLiteral("5 kg"));
        row->setClickable(true);
        return row;
    }) << true;
    QTest::newRow("drop-down field") << Factory([] {
        auto *field = new DropdownField(QStringLiteral("Unidade"));
        field->addItem(QStringLiteral("Quilograma (kg)"));
        field->setCurrentIndex(0);
        // A field has no pressed look of its own: a press opens its menu.
        return field;
    }) << false;
}

void KitGalleryTest::everyStateLooksDifferent()
{
    QFETCH(Factory, make);
    QFETCH(bool, pressable);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QList<QWidget *> controls;
    // Builds five copies of one control, one for each state, in the same order as the state names
    // below.
    for (int i = 0; i < 5; ++i) {
        QWidget *control = make();
        layout->addWidget(control);
        controls << control;
    }
    // Preview states force a hovered, pressed or focused look without sending real mouse or focus
    // events.
    MaterialPaint::setPreviewState(controls[1], PreviewState::Hovered);
    MaterialPaint::setPreviewState(controls[2], PreviewState::Pressed);
    MaterialPaint::setPreviewState(controls[3], PreviewState::Focused);
    controls[4]->setEnabled(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<QImage> images;
    for (QWidget *control : std::as_const(controls))
        images << control->grab().toImage();
    const QStringList states = {"enabled", "hovered", "pressed", "focused", "disabled"};
    // Compares each of the 5 x 4 / 2 = 10 pairs once. For a row that is not pressable, the 4 pairs
    // involving index 2 are skipped, which leaves 6.
    for (int a = 0; a < images.size(); ++a) {
        for (int b = a + 1; b < images.size(); ++b) {
            if (!pressable && (a == 2 || b == 2))
                continue;
            // QImage inequality compares pixel data, so two states that draw the same pixels fail,
            // and the message names them.
            QVERIFY2(images[a] != images[b], qPrintable(states[a] + " = " + states[b]));
        }
    }
}

VENDIMO_UI_TEST_MAIN(KitGalleryTest)
#include "kit_gallery_test.moc"
