/*
 * Checks the theme against a dark desktop. initTestCase installs a dark application palette and
 * then applyLight. The palette test checks that the application palette and new widgets get the
 * light colours. The font test checks that each text style resolves to Roboto at the given pixel
 * size and face. The icon test checks that an icon name, drawn through the icon font, gives the
 * same pixels as its codepoint, in the requested colour.
 */
#include "app/theme/app_colors.h"
#include "app/theme/app_theme.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

class AppThemeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paletteStaysLightWhenTheDesktopIsDark_data();
    void paletteStaysLightWhenTheDesktopIsDark();
    void textStylesResolveToRoboto_data();
    void textStylesResolveToRoboto();
    void iconNamesDrawTheirGlyphs_data();
    void iconNamesDrawTheirGlyphs();
};

void AppThemeTest::initTestCase()
{
    // What a dark desktop hands the program before the theme is applied.
    QPalette dark;
    // The Disabled group is made dark too, but only Active and Inactive rows are checked below.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(group, QPalette::WindowText, Qt::white);
        dark.setColor(group, QPalette::Base, QColor(0x10, 0x10, 0x10));
        dark.setColor(group, QPalette::Text, Qt::white);
        dark.setColor(group, QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(group, QPalette::ButtonText, Qt::white);
        dark.setColor(group, QPalette::ToolTipBase, Qt::black);
    }
    QApplication::setPalette(dark);
    AppTheme::applyLight(*qApp);
}

void AppThemeTest::paletteStaysLightWhenTheDesktopIsDark_data()
{
    QTest::addColumn<QPalette::ColorGroup>("group");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QRgb>("expected");
    // Each role gets one row per group, named with the group, such as "active window".
    for (const auto &[group, name] : {std::pair{QPalette::Active, "active"},
                                      std::pair{QPalette::Inactive, "inactive"}}) {
        QTest::addRow("%s window", name) << group << QPalette::Window << AppColors::surface;
        QTest::addRow("%s window text", name) << group << QPalette::WindowText << AppColors::onSurface;
        QTest::addRow("%s base", name) << group << QPalette::Base << AppColors::surface;
        QTest::addRow("%s text", name) << group << QPalette::Text << AppColors::onSurface;
        QTest::addRow("%s button", name) << group << QPalette::Button << AppColors::surfaceContainerLow;
        QTest::addRow("%s highlight", name) << group << QPalette::Highlight << AppColors::primary;
        QTest::addRow("%s tooltip", name) << group << QPalette::ToolTipBase << AppColors::inverseSurface;
    }
}

void AppThemeTest::paletteStaysLightWhenTheDesktopIsDark()
{
    QFETCH(QPalette::ColorGroup, group);
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QRgb, expected);

    QCOMPARE(QApplication::palette().color(group, role).rgb(), expected);
    // A widget made afterwards inherits the light palette, not the desktop's.
    QLineEdit widget;
    QCOMPARE(widget.palette().color(group, role).rgb(), expected);
    // Thresholds on the 0–255 lightness scale confirm a light window with dark text, whatever the
    // exact colours.
    QVERIFY(widget.palette().color(group, QPalette::Window).lightness() > 200);
    QVERIFY(widget.palette().color(group, QPalette::Text).lightness() < 60);
}

void AppThemeTest::textStylesResolveToRoboto_data()
{
    QTest::addColumn<TextStyle>("style");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("face");
    QTest::newRow("application default") << TextStyle::BodyMedium << 14 << QStringLiteral("Regular");
    QTest::newRow("title large") << TextStyle::TitleLarge << 22 << QStringLiteral("Regular");
    QTest::newRow("label large") << TextStyle::LabelLarge << 14 << QStringLiteral("Medium");
    QTest::newRow("body small") << TextStyle::BodySmall << 12 << QStringLiteral("Regular");
}

void AppThemeTest::textStylesResolveToRoboto()
{
    QFETCH(TextStyle, style);
    QFETCH(int, pixelSize);
    QFETCH(QString, face);

    // QFontInfo reports the font actually resolved, so a missing Roboto would appear as another
    // family.
    const QFontInfo info(AppTypography::font(style));
    QCOMPARE(info.family(), QStringLiteral("Roboto"));
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.styleName(), face);
    // Runs once, for the BodyMedium row, so the application default font is checked as well.
    if (style == TextStyle::BodyMedium)
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Roboto"));
}

void AppThemeTest::iconNamesDrawTheirGlyphs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("codepoint");
    // Each row pairs an icon name with the codepoint it is expected to draw.
    QTest::newRow("home") << QStringLiteral("home") << 0xe88au;
    QTest::newRow("arrow_back") << QStringLiteral("arrow_back") << 0xe5c4u;
    QTest::newRow("visibility_off") << QStringLiteral("visibility_off") << 0xe8f5u;
}

void AppThemeTest::iconNamesDrawTheirGlyphs()
{
    QFETCH(QString, name);
    QFETCH(uint, codepoint);

    // The font must be loaded, or both pixmaps would be drawn with some other font.
    QVERIFY(MaterialIcon::ensureFontLoaded());
    const QColor color(AppColors::primary);
    const QImage byName = MaterialIcon::pixmap(name, color, 48).toImage();
    const QImage byCodepoint =
        MaterialIcon::pixmap(QString(QChar(static_cast<char16_t>(codepoint))), color, 48).toImage();
    // The ligature must turn the name into the one glyph, not spell it in letters.
    QCOMPARE(byName, byCodepoint);
    // Only fully opaque pixels are counted, so antialiased edges are skipped. Each counted pixel
    // must be exactly the requested colour, and more than 20 of them shows a glyph was drawn.
    int painted = 0;
    for (int y = 0; y < byName.height(); ++y) {
        for (int x = 0; x < byName.width(); ++x) {
            const QColor pixel = byName.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++painted;
                QCOMPARE(pixel.rgb(), color.rgb());
            }
        }
    }
    QVERIFY(painted > 20);
}

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the test runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication rather than a core application, since the test builds widgets and paints
    // pixmaps.
    QApplication app(argc, argv);
    AppThemeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_theme_test.moc"
