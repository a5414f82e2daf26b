#pragma once

#include <QList>
#include <QString>

// The shell destination a step shows, by its position in the shell's current list.
enum class TutorialScreen { Home = 0, Products = 1, Stock = 2, Sales = 3, SettingsHub = 4 };

struct TutorialStep
{
    QString key;
    QString title;
    // Words between "**" pairs are shown in bold.
    QString body;
    TutorialScreen screen = TutorialScreen::Home;
    // Tour key of the control to highlight; empty highlights nothing.
    QString target;
};

const QList<TutorialStep> &tutorialSteps();

// The body as rich text: escaped, with the "**" pairs turned into bold runs. An unpaired "**"
// is kept as typed, so a slip in a text never swallows the rest of it.
QString tutorialBodyHtml(const QString &body);
