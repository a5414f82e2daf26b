/*
 * Maps each text style to a pixel size, weight and letter spacing, then builds a Roboto font from
 * that entry.
 */
#include "app/theme/app_typography.h"

namespace {

struct TypeScaleEntry
{
    int pixelSize;
    QFont::Weight weight;
    qreal letterSpacing;
};

TypeScaleEntry scaleEntryFor(TextStyle style)
{
    // Every enumerator has a case, so the last return is reached only for a value outside the
    // enum, which then gets the BodyMedium entry.
    switch (style) {
    case TextStyle::DisplaySmall: return {36, QFont::Normal, 0.0};
    case TextStyle::HeadlineLarge: return {32, QFont::Normal, 0.0};
    case TextStyle::HeadlineMedium: return {28, QFont::Normal, 0.0};
    case TextStyle::HeadlineSmall: return {24, QFont::Normal, 0.0};
    case TextStyle::TitleLarge: return {22, QFont::Normal, 0.0};
    case TextStyle::TitleMedium: return {16, QFont::Medium, 0.15};
    case TextStyle::TitleSmall: return {14, QFont::Medium, 0.1};
    case TextStyle::BodyLarge: return {16, QFont::Normal, 0.5};
    case TextStyle::BodyMedium: return {14, QFont::Normal, 0.25};
    case TextStyle::BodySmall: return {12, QFont::Normal, 0.4};
    case TextStyle::LabelLarge: return {14, QFont::Medium, 0.1};
    case TextStyle::LabelMedium: return {12, QFont::Medium, 0.5};
    case TextStyle::LabelSmall: return {11, QFont::Medium, 0.5};
    }
    return {14, QFont::Normal, 0.25};
}

} // namespace

QString AppTypography::family()
{
    return QStringLiteral("Roboto");
}

QFont AppTypography::font(TextStyle style)
{
    const TypeScaleEntry entry = scaleEntryFor(style);
    QFont font(family());
    font.setPixelSize(entry.pixelSize);
    font.setWeight(entry.weight);
    // AbsoluteSpacing adds the value in pixels between letters. For example, TitleMedium gets 16
    // px Medium text with 0.15 px extra spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, entry.letterSpacing);
    // Hinting only in the vertical direction leaves horizontal glyph positions unsnapped, so the
    // fractional spacing is kept.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}
