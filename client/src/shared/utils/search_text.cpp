/*
 * Prepares text for searching. stripDiacritics composes the text and maps each accented letter to
 * its base letter. normalizeSearchTerm blanks the characters that would break a query pattern,
 * strips accents, trims, and escapes the pattern wildcards.
 */
#include "shared/utils/search_text.h"

namespace {

QChar baseLetter(QChar c)
{
    // Only single code units from the Latin-1 accented range are mapped; any other character
    // passes through unchanged.
    switch (c.unicode()) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5:
        return QLatin1Char('A');
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5:
        return QLatin1Char('a');
    case 0xC8: case 0xC9: case 0xCA: case 0xCB:
        return QLatin1Char('E');
    case 0xE8: case 0xE9: case 0xEA: case 0xEB:
        return QLatin1Char('e');
    case 0xCC: case 0xCD: case 0xCE: case 0xCF:
        return QLatin1Char('I');
    case 0xEC: case 0xED: case 0xEE: case 0xEF:
        return QLatin1Char('i');
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6:
        return QLatin1Char('O');
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6:
        return QLatin1Char('o');
    case 0xD9: case 0xDA: case 0xDB: case 0xDC:
        return QLatin1Char('U');
    case 0xF9: case 0xFA: case 0xFB: case 0xFC:
        return QLatin1Char('u');
    case 0xC7:
        return QLatin1Char('C');
    case 0xE7:
        return QLatin1Char('c');
    case 0xD1:
        return QLatin1Char('N');
    case 0xF1:
        return QLatin1Char('n');
    case 0xDD:
        return QLatin1Char('Y');
    case 0xFD:
        return QLatin1Char('y');
    default:
        return c;
    }
}

} // namespace

QString stripDiacritics(const QString &text)
{
    // Text pasted from some sources spells "ã" as "a" plus a combining tilde; composing first
    // lets the table see one letter.
    QString result = text.normalized(QString::NormalizationForm_C);
    for (QChar &c : result)
        c = baseLetter(c);
    return result;
}

QString normalizeSearchTerm(const QString &text)
{
    QString term = text;
    for (QChar &c : term) {
        switch (c.unicode()) {
        // These are blanked before trimming, so they vanish at the ends. The backslash is removed
        // here, before the escapes below add their own.
        case ',': case '(': case ')': case '\\': case '\'':
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    term = stripDiacritics(term).trimmed();
    // Escapes the wildcards so they match literally: "50% (off)" becomes "50\%  off", with two
    // spaces left inside.
    term.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    term.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return term;
}
