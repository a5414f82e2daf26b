/*
 * Checks visibleQueue, which keeps the notices that are unexpired and not dismissed at a given
 * instant, and AppNotification::fromJson, which reads a backend row or throws StateError. Every
 * notice is built around one fixed instant, so the expiry edges are exact.
 */
#include "features/notifications/data/app_notification.h"
#include "features/notifications/data/visible_queue.h"
#include "shared/errors/state_error.h"

#include <QJsonObject>
#include <QTest>

namespace {

// A fixed instant; every expiry offset and the now passed to visibleQueue derive from it.
const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));

// Only id and expiry vary; createdAt is one day before now.
AppNotification notice(const QString &id, const QDateTime &expiresAt)
{
    AppNotification result;
    result.id = id;
    result.title = QStringLiteral("Aviso ") + id;
    result.createdAt = now.addDays(-1);
    result.expiresAt = expiresAt;
    return result;
}

QStringList ids(const QList<AppNotification> &notices)
{
    QStringList result;
    for (const AppNotification &item : notices)
        result << item.id;
    return result;
}

} // namespace

// Which notices a user still sees, and how a notice row is read.
class VisibleQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsUnexpiredUndismissedInOrder_data();
    void keepsUnexpiredUndismissedInOrder();
    void rowWithoutRequiredFieldsIsRefused_data();
    void rowWithoutRequiredFieldsIsRefused();
    void rowInstantsAreReadAsLocalTime();
};

void VisibleQueueTest::keepsUnexpiredUndismissedInOrder_data()
{
    QTest::addColumn<QStringList>("dismissed");
    QTest::addColumn<QStringList>("expected");

    // a expires in a day, b expired a second ago, c expires exactly now, d in an hour.
    QTest::newRow("expired-and-now-hidden") << QStringList() << QStringList{"a", "d"};
    // Dismissing "d" leaves "a", the only other notice that has not expired.
    QTest::newRow("dismissed-hidden") << QStringList{"d"} << QStringList{"a"};
    // A dismissed id that matches no notice is ignored rather than raising an error.
    QTest::newRow("unknown-dismissal-ignored") << QStringList{"zz"} << QStringList{"a", "d"};
    QTest::newRow("all-dismissed") << QStringList{"a", "d"} << QStringList();
}

void VisibleQueueTest::keepsUnexpiredUndismissedInOrder()
{
    QFETCH(QStringList, dismissed);
    QFETCH(QStringList, expected);

    // c expires exactly at now and is hidden, so a notice shows only while its expiry is after
    // now. Output keeps the input order.
    const QList<AppNotification> notices{notice("a", now.addDays(1)), notice("b", now.addSecs(-1)),
                                         notice("c", now), notice("d", now.addSecs(3600))};
    const QSet<QString> dismissedIds(dismissed.cbegin(), dismissed.cend());
    QCOMPARE(ids(visibleQueue(notices, dismissedIds, now)), expected);
}

void VisibleQueueTest::rowWithoutRequiredFieldsIsRefused_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("id") << "id";
    QTest::newRow("created_at") << "created_at";
    QTest::newRow("expires_at") << "expires_at";
}

// Each row removes one required key, and reading the row must throw StateError. Title and body are
// not required, as the next test shows.
void VisibleQueueTest::rowWithoutRequiredFieldsIsRefused()
{
    QFETCH(QString, missing);
    QJsonObject row{{"id", "n1"},
                    {"created_at", "2026-03-01T10:00:00+00:00"},
                    {"expires_at", "2026-04-01T10:00:00+00:00"}};
    row.remove(missing);
    // The call sits inside the macro, so it only counts as passed if this exception type is
    // thrown.
    QVERIFY_THROWS_EXCEPTION(StateError, AppNotification::fromJson(row));
}

void VisibleQueueTest::rowInstantsAreReadAsLocalTime()
{
    // Instants carry an explicit +00:00 offset, and one has milliseconds.
    const AppNotification read
        = AppNotification::fromJson({{"id", "n1"},
                                     {"created_at", "2026-03-01T10:00:00.123+00:00"},
                                     {"expires_at", "2026-04-01T10:00:00+00:00"}});
    // A missing title or body reads as an empty string.
    QCOMPARE(read.title, QString());
    QCOMPARE(read.body, QString());
    // Instants are converted to local time, yet they stay the same moment, with milliseconds kept.
    QCOMPARE(read.expiresAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(read.expiresAt.toUTC(), QDateTime(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(read.createdAt.toUTC().time().msec(), 123);
}

// The macro runs the tests without creating an application object, which these checks do not need.
QTEST_APPLESS_MAIN(VisibleQueueTest)
#include "visible_queue_test.moc"
