#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Tests that only draw pictures skip themselves unless they were asked for.
inline bool renderingRequested()
{
    return !qEnvironmentVariableIsEmpty("VENDIMO_RENDER_DIR");
}

// Writes the widget as NAME.png into $VENDIMO_RENDER_DIR, so pages can be looked at; does
// nothing when the variable is not set. The picture is taken once pending layouts and the
// fields' label animations have run, as a person would see the page. False only when a picture
// could not be written.
inline bool saveRender(QWidget *widget, const QString &name)
{
    const QString directory = qEnvironmentVariable("VENDIMO_RENDER_DIR");
    if (directory.isEmpty())
        return true;
    QTest::qWait(300);
    return widget->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testsupport
