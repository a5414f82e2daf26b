#pragma once

#include <QStandardPaths>
#include <QTest>
#include <QtGlobal>

// Test entry point: widgets render off screen (discovery and ctest do not always pass the
// test environment), and settings and data files go to Qt's separate test locations.
#define VENDIMO_TEST_MAIN(TestObject, ApplicationClass)                                      \
    int main(int argc, char *argv[])                                                       \
    {                                                                                      \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                 \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                       \
        QStandardPaths::setTestModeEnabled(true);                                          \
        ApplicationClass app(argc, argv);                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        TestObject test;                                                                   \
        return QTest::qExec(&test, argc, argv);                                            \
    }
