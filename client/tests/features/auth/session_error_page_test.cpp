/*
 * Checks the two pages shown in place of the shell. The session-error page picks its message and
 * icon from an optional failure and runs the retry and other-account callbacks. The maintenance
 * page shows the given text or a default and runs a reload callback. Each page is built directly
 * from its inputs, and renderPictures saves an image of each.
 */
#include "features/auth/maintenance_blocked_page.h"
#include "features/auth/session_error_page.h"
#include "shared/widgets/material_button.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

// Lets the optional failure be used as a QTest data column.
Q_DECLARE_METATYPE(std::optional<AppFailure>)

// The two pages the access gate shows instead of the shell when something stands in the way.
class SessionErrorPageTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFailure_data();
    void showsTheFailure();
    void buttonsRunTheGatesActions();
    void maintenanceMessageOrTheDefault_data();
    void maintenanceMessageOrTheDefault();
    void renderPictures();
};

void SessionErrorPageTest::showsTheFailure_data()
{
    QTest::addColumn<std::optional<AppFailure>>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("icon");

    // The ERR_OFFLINE code gives the wifi_off icon; the other code in these rows gives error.
    QTest::newRow("offline") << std::optional(
        AppFailure(QStringLiteral("Sem conexão com a internet."), QStringLiteral("ERR_OFFLINE")))
                             << "Sem conexão com a internet."
                             << "wifi_off";
    QTest::newRow("other-failure") << std::optional(
        AppFailure(QStringLiteral("Tempo esgotado."), QStringLiteral("ERR_TIMEOUT")))
                                   << "Tempo esgotado."
                                   << "error";
    // With no failure, both the message and the icon fall back to their defaults.
    QTest::newRow("no-failure") << std::optional<AppFailure>()
                                << "Não foi possível carregar sua sessão."
                                << "error";
    // The icon still follows the code while the empty message falls back to the default.
    QTest::newRow("empty-message")
        << std::optional(AppFailure(QString(), QStringLiteral("ERR_OFFLINE")))
        << "Não foi possível carregar sua sessão."
        << "wifi_off";
}

void SessionErrorPageTest::showsTheFailure()
{
    QFETCH(std::optional<AppFailure>, failure);
    QFETCH(QString, message);
    QFETCH(QString, icon);

    // Empty callbacks are enough here because no button is clicked.
    SessionErrorPage page(failure, {}, {});
    QCOMPARE(page.message(), message);
    QCOMPARE(page.iconName(), icon);
}

void SessionErrorPageTest::buttonsRunTheGatesActions()
{
    int retries = 0;
    int exits = 0;
    SessionErrorPage page(
        std::nullopt, [&retries] { ++retries; }, [&exits] { ++exits; });
    QCOMPARE(page.retryButton()->text(), QStringLiteral("Tentar novamente"));
    QCOMPARE(page.otherAccountButton()->text(), QStringLiteral("Entrar com outra conta"));
    page.retryButton()->click();
    QCOMPARE(retries, 1);
    QCOMPARE(exits, 0);
    page.otherAccountButton()->click();
    QCOMPARE(exits, 1);
}

void SessionErrorPageTest::maintenanceMessageOrTheDefault_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");

    QTest::newRow("operator-text") << "Voltamos às 14h."
                                   << "Voltamos às 14h.";
    // Text made only of whitespace counts as blank.
    QTest::newRow("blank-gives-default") << "  \n "
                                         << "Estamos em manutenção. Tente novamente em breve.";
}

void SessionErrorPageTest::maintenanceMessageOrTheDefault()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);

    int reloads = 0;
    MaintenanceBlockedPage page(given, [&reloads] { ++reloads; });
    QCOMPARE(page.message(), shown);
    QCOMPARE(page.reloadButton()->text(), QStringLiteral("Recarregar"));
    page.reloadButton()->click();
    QCOMPARE(reloads, 1);
}

void SessionErrorPageTest::renderPictures()
{
    // An empty message, so the picture shows the default text.
    MaintenanceBlockedPage page(QString(), [] {});
    page.resize(900, 640);
    page.show();
    // Waits until the window is exposed, so the render captures a painted page.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(testsupport::saveRender(&page, QStringLiteral("maintenance")));
    SessionErrorPage error(
        AppFailure(QStringLiteral("Sem conexão com a internet."), QStringLiteral("ERR_OFFLINE")),
        {}, {});
    error.resize(900, 640);
    error.show();
    QVERIFY(QTest::qWaitForWindowExposed(&error));
    QVERIFY(testsupport::saveRender(&error, QStringLiteral("session_error")));
}

VENDIMO_UI_TEST_MAIN(SessionErrorPageTest)
#include "session_error_page_test.moc"
