#include "shared/widgets/load_error_view.h"

#include "support/test_main.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>

class LoadErrorViewTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheMessageAndRetriesOnClick();
};

void LoadErrorViewTest::showsTheMessageAndRetriesOnClick()
{
    int retries = 0;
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

VENDIMO_TEST_MAIN(LoadErrorViewTest, QApplication)
#include "load_error_view_test.moc"
