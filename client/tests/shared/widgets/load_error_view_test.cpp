/*
 * Tests the view shown when loading fails: its message, its retry button's text, and that one
 * click both runs the given callback and emits retryRequested. A second test lays out a long
 * message at 480 by 360 and saves a picture of it through the shared render helper.
 */
#include "shared/widgets/load_error_view.h"

#include "shared/widgets/material_button.h"
#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <QSignalSpy>

class LoadErrorViewTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheMessageAndRetriesOnClick();
    void renderPictures();
};

void LoadErrorViewTest::showsTheMessageAndRetriesOnClick()
{
    int retries = 0;
    // The lambda counts calls by reference, so retries shows how often the callback ran.
    LoadErrorView view(QStringLiteral("Sem conexão com a internet."), [&retries] { ++retries; });
    QSignalSpy requested(&view, &LoadErrorView::retryRequested);
    view.show();
    QCOMPARE(view.message(), QStringLiteral("Sem conexão com a internet."));
    QCOMPARE(view.retryButton()->text(), QStringLiteral("Tentar novamente"));
    QTest::mouseClick(view.retryButton(), Qt::LeftButton);
    QCOMPARE(retries, 1);
    QCOMPARE(requested.count(), 1);
    view.setMessage(QStringLiteral("Tempo esgotado."));
    QCOMPARE(view.message(), QStringLiteral("Tempo esgotado."));
}

void LoadErrorViewTest::renderPictures()
{
    LoadErrorView view(
        QStringLiteral("Sem conexão com a internet. Verifique sua conexão e tente novamente."));
    view.resize(480, 360);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // saveRender returns false when the picture can't be saved, which fails the test.
    QVERIFY(testsupport::saveRender(&view, QStringLiteral("load_error_view")));
}

VENDIMO_UI_TEST_MAIN(LoadErrorViewTest)
#include "load_error_view_test.moc"
