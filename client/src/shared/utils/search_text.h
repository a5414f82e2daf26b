#pragma once

#include <QString>

// The text of a search, ready to be placed between two "%" of a case-insensitive pattern.
QString normalizeSearchTerm(const QString &text);

// Replaces the accented Latin letters of Portuguese (and a few neighbours) by their base letter.
QString stripDiacritics(const QString &text);
