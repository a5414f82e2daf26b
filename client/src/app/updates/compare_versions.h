#pragma once

#include <QString>

// Orders two version texts by their first three dot-separated whole numbers; a missing part or
// one that is not a whole number counts as 0, so "1.2" equals "1.2.0" and "1.2.3+4" reads as
// 1.2.0. Negative when a is older, zero when equal, positive when newer.
int compareVersions(const QString &a, const QString &b);
