/*
 * Turns each version text into three whole numbers and compares them part by part, the first
 * difference deciding the sign. versionParts is the only place that reads the text.
 */
#include "app/updates/compare_versions.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

std::array<int, 3> versionParts(const QString &version)
{
    // Trimming first lets "1.2.3\n" read as 1.2.3. An empty text splits into one empty piece,
    // which scores 0.
    const QStringList pieces = version.trimmed().split(QLatin1Char('.'));
    std::array<int, 3> parts{0, 0, 0};
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        bool ok = false;
        // Whole numbers only: "3+4" or "-1" are not, and count as 0.
        const int value = pieces.at(i).toInt(&ok);
        const bool digitsOnly = !pieces.at(i).isEmpty()
                                && std::all_of(pieces.at(i).cbegin(), pieces.at(i).cend(),
                                               [](QChar c) { return c.isDigit(); });
        parts[static_cast<size_t>(i)] = ok && digitsOnly ? value : 0;
    }
    return parts;
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const std::array<int, 3> left = versionParts(a);
    const std::array<int, 3> right = versionParts(b);
    // Example: "1.10" against "1.9.5" gives {1,10,0} and {1,9,5}; index 1 differs and 10 > 9, so
    // the result is 1.
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}
