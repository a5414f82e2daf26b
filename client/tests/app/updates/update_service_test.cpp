/*
 * Checks UpdateService::check. The service is built with the installed version and two callbacks:
 * one says whether there is a connection, the other reads the configuration row. A lower installed
 * version forces an update, a version below latest offers one, and anything else is up to date. A
 * missing row or missing Windows columns count as up to date. A failed read or no connection gives
 * Unknown, and a failed read is logged.
 */
#include "app/updates/compare_versions.h"
#include "app/updates/update_service.h"
#include "shared/errors/network_error.h"

#include "support/task_runner.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <optional>

using testsupport::runTask;

Q_DECLARE_METATYPE(std::optional<QJsonObject>)
Q_DECLARE_METATYPE(UpdateStatus)

namespace {

// A task that finishes at once with the given answer; the tests pass it as the connection check.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

// The row as the configuration repository hands it over.
QCoro::Task<std::optional<AppConfig>> rowOf(std::optional<QJsonObject> row)
{
    // No row, as when nothing is published, gives nullopt.
    if (!row)
        co_return std::nullopt;
    co_return AppConfig::fromJson(*row);
}

QCoro::Task<std::optional<AppConfig>> failingRead()
{
    // The throw happens inside the coroutine, so it reaches the caller when the task is awaited.
    throw NetworkError(NetworkError::Kind::Socket, QStringLiteral("connection refused"));
    // The co_return makes this function a coroutine.
    co_return std::nullopt;
}

// Builds the Windows columns of the published row. A missing link defaults to an empty string.
QJsonObject published(const QString &minimum, const QString &latest, const QString &link = {})
{
    return QJsonObject{{QStringLiteral("versao_minima_obrigatoria_windows"), minimum},
                       {QStringLiteral("versao_atual_loja_windows"), latest},
                       {QStringLiteral("download_link"), link}};
}

} // namespace

// The start-up version check: what the installed version and the published pair decide, and
// that nothing the backend does can block the user.
class UpdateServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void checkDecidesFromThePublishedVersions_data();
    void checkDecidesFromThePublishedVersions();
    void failuresGiveUnknownAndAreLogged();
    void withoutConnectionTheRowIsNotRead();
    void installedVersionIsTheBuildsVersion();
};

void UpdateServiceTest::checkDecidesFromThePublishedVersions_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<std::optional<QJsonObject>>("row");
    QTest::addColumn<UpdateStatus>("expected");

    QTest::newRow("below-minimum")
        << "1.4.9" << std::optional(published("1.5.0", "1.6.0")) << UpdateStatus::ForcedRequired;
    QTest::newRow("at-minimum-below-latest")
        << "1.5.0" << std::optional(published("1.5.0", "1.6.0")) << UpdateStatus::FlexibleAvailable;
    // "1.6" compares equal to "1.6.0", so the installed version is at the latest.
    QTest::newRow("at-latest") << "1.6.0" << std::optional(published("1.5.0", "1.6"))
                               << UpdateStatus::UpToDate;
    QTest::newRow("both-empty") << "0.0.1" << std::optional(published("", ""))
                                << UpdateStatus::UpToDate;
    // A minimum made only of spaces is ignored rather than read as 0.0.0.
    QTest::newRow("blank-minimum-is-ignored")
        << "0.0.1" << std::optional(published("  ", "")) << UpdateStatus::UpToDate;
    // Latest "2" means 2.0.0, which is above 1.99.99.
    QTest::newRow("only-latest-major")
        << "1.99.99" << std::optional(published("", "2")) << UpdateStatus::FlexibleAvailable;
    QTest::newRow("newer-than-published")
        << "3.0.0" << std::optional(published("1.0.0", "2.0.0")) << UpdateStatus::UpToDate;
    QTest::newRow("no-row") << "1.0.0" << std::optional<QJsonObject>() << UpdateStatus::UpToDate;
    // A null minimum and a missing latest both give UpToDate.
    QTest::newRow("null-columns") << "1.0.0"
                                  << std::optional(QJsonObject{
                                         {QStringLiteral("versao_minima_obrigatoria_windows"),
                                          QJsonValue::Null}})
                                  << UpdateStatus::UpToDate;
    // Only Windows columns are read, so an Android minimum of 9.0.0 does not block.
    QTest::newRow("other-platforms-are-not-read")
        << "1.0.0"
        << std::optional(QJsonObject{
               {QStringLiteral("versao_minima_obrigatoria_android"), QStringLiteral("9.0.0")}})
        << UpdateStatus::UpToDate;
}

void UpdateServiceTest::checkDecidesFromThePublishedVersions()
{
    QFETCH(QString, installed);
    QFETCH(std::optional<QJsonObject>, row);
    QFETCH(UpdateStatus, expected);

    UpdateService service(installed, {[] { return answer(true); },
                                      [row] {
                                          return rowOf(row);
                                      }});
    // Before check runs, the status is Unknown and the version reads "0.0.0"; after it, the
    // installed version is set.
    QCOMPARE(service.status(), UpdateStatus::Unknown);
    QCOMPARE(service.currentVersion(), QStringLiteral("0.0.0"));

    QCOMPARE(runTask(service.check()), expected);
    QCOMPARE(service.status(), expected);
    QCOMPARE(service.currentVersion(), installed);
}

void UpdateServiceTest::failuresGiveUnknownAndAreLogged()
{
    UpdateService service(QStringLiteral("1.0.0"), {[] { return answer(true); },
                                                    [] {
                                                        return failingRead();
                                                    }});
    // The failure must be logged at debug level with the error text after the prefix.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                         "^UpdateService: falha ao checar versão: .+")));

    QCOMPARE(runTask(service.check()), UpdateStatus::Unknown);
    QCOMPARE(service.status(), UpdateStatus::Unknown);
}

void UpdateServiceTest::withoutConnectionTheRowIsNotRead()
{
    bool read = false;
    UpdateService service(QStringLiteral("0.0.1"), {[] { return answer(false); },
                                                    [&read] {
                                                        // The flag shows that the row callback was never
                                                        // called when there is no connection.
                                                        read = true;
                                                        return rowOf(published("9.0.0", ""));
                                                    }});

    QCOMPARE(runTask(service.check()), UpdateStatus::Unknown);
    QVERIFY(!read);
    // With no row read, there is no download link.
    QVERIFY(!service.downloadLink());
}

void UpdateServiceTest::installedVersionIsTheBuildsVersion()
{
    // The build's project version reaches the service, not the "0.0.0" it starts from.
    QVERIFY(compareVersions(UpdateService::installedProgramVersion(), QStringLiteral("0.0.0")) > 0);
}

QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "update_service_test.moc"
