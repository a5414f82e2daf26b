#pragma once

#include <QString>

class QWidget;

// A tour key: the name a control carries in its `tourKey` property, with the label used when
// a step's control cannot be found.
struct TutorialKey
{
    QString name;
    QString debugLabel;
};

// One key per name for the whole run, made on first use.
const TutorialKey &tutorialKey(const QString &name);

// The visible control under `root` that carries `key`, or null. Both layouts of the shell keep
// their controls, so only the one on screen counts.
QWidget *findTutorialTarget(const QWidget *root, const TutorialKey &key);
