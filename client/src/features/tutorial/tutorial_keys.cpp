/*
 * Hands out one shared TutorialKey per name and finds the visible widget whose tourKey property
 * matches it.
 */
#include "features/tutorial/tutorial_keys.h"

#include <QHash>
#include <QWidget>

const TutorialKey &tutorialKey(const QString &name)
{
    // Node-based, so references handed out stay valid as keys are added.
    static QHash<QString, TutorialKey *> keys;
    // operator[] inserts a null pointer for a new name, which is then filled; keys are never freed
    // for the run.
    TutorialKey *&key = keys[name];
    if (!key)
        key = new TutorialKey{name, QStringLiteral("tutorial.") + name};
    return *key;
}

QWidget *findTutorialTarget(const QWidget *root, const TutorialKey &key)
{
    if (!root || key.name.isEmpty())
        return nullptr;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // The first visible match in findChildren order wins.
        if (widget->property("tourKey").toString() == key.name && widget->isVisible())
            return widget;
    }
    return nullptr;
}
