#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Where pictures go: $VENDIMO_RENDER_DIR (the "pictures" tests set it, so the pages can be
// looked at), else a folder thrown away at exit: the pages are painted and written on every run.
inline QString renderDirectory()
{
    const QString requested = qEnvironmentVariable("VENDIMO_RENDER_DIR");
    if (!requested.isEmpty())
        return requested;
    static QTemporaryDir fallback;
    return fallback.path();
}

// Writes the widget as NAME.png into the render directory. The picture is taken once pending
// layouts and the fields' label animations have run, as a person would see the page. False
// when the picture could not be written.
inline bool saveRender(QWidget *widget, const QString &name)
{
    QTest::qWait(300);
    const QString directory = renderDirectory();
    return !directory.isEmpty()
           && widget->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testsupport
