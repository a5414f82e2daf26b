#pragma once

#include "app/theme/app_theme.h"

#include <QApplication>
#include <QTest>

// main() of a widget test: the offscreen platform unless the caller chose one (ctest's
// discovery runs tests without their environment) and the program's theme.
#define VENDIMO_UI_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                       \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                              \
        QApplication app(argc, argv);                                                             \
        AppTheme::applyLight(app);                                                                \
        TestClass test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                   \
    }
