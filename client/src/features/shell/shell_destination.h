#pragma once

#include <QString>

// One top-level destination of the shell: its label (which also identifies it), its icon and
// the guided-tour key of its navigation item (empty when the tour does not point at it).
struct ShellDestination
{
    QString label;
    QString iconName;
    QString tourKey;

    bool operator==(const ShellDestination &other) const = default;
};
