/*
 * Checks that SessionContext::fromJson reads every field of a well-formed session answer, and
 * falls back to empty defaults when values are missing or have the wrong JSON type. The first test
 * sets each key once and checks the matching accessor. The data-driven test feeds malformed
 * objects and checks the organization, permissions, member count and photo, and also that the
 * admin and maintenance flags stay false.
 */
#include "shared/models/session_context.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

// Reading the session procedure's answer, including the malformed shapes it must survive.
class SessionContextTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryField();
    void toleratesMissingAndMistypedValues_data();
    void toleratesMissingAndMistypedValues();
};

void SessionContextTest::readsEveryField()
{
    // Nested keys feed flat accessors: organization.id and organization.name, usage.users as the
    // member count, and maintenance.enabled and maintenance.message.
    const QJsonObject json = QJsonDocument::fromJson(R"({
        "profile_id": "p1", "name": "Ana", "email": "ana@loja.com.br", "photo_path": "o1/profiles/a.jpg",
        "is_admin": false, "is_owner": true,
        "organization": {"id": "o1", "name": "Loja da Ana"},
        "permissions": ["view_products", "register_sales"],
        "usage": {"users": 3},
        "maintenance": {"enabled": true, "message": "Volta às 14h"}
    })").object();
    const SessionContext context = SessionContext::fromJson(json);
    QCOMPARE(context.profileId(), QStringLiteral("p1"));
    QCOMPARE(context.name(), QStringLiteral("Ana"));
    QCOMPARE(context.email(), QStringLiteral("ana@loja.com.br"));
    // photoPath is optional; it holds a value here because the key is a string.
    QCOMPARE(context.photoPath(), std::optional<QString>(QStringLiteral("o1/profiles/a.jpg")));
    QVERIFY(!context.isAdmin());
    QVERIFY(context.isOwner());
    QCOMPARE(context.organizationId(), QStringLiteral("o1"));
    QCOMPARE(context.organizationName(), QStringLiteral("Loja da Ana"));
    // Permissions come back as a set, so the order of the JSON array does not matter.
    QCOMPARE(context.permissions(),
             (QSet<QString>{QStringLiteral("view_products"), QStringLiteral("register_sales")}));
    QCOMPARE(context.memberCount(), 3);
    QVERIFY(context.maintenanceEnabled());
    QCOMPARE(context.maintenanceMessage(), QStringLiteral("Volta às 14h"));
}

void SessionContextTest::toleratesMissingAndMistypedValues_data()
{
    // Each row holds raw JSON bytes and the values expected from them; the organization name,
    // admin flag and maintenance flag are checked against fixed empty or false values for every
    // row.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("organizationId");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<qint64>("memberCount");
    QTest::addColumn<bool>("hasPhoto");

    // An empty object gives an empty id, no permissions, zero members and no photo.
    QTest::newRow("empty-object") << QByteArray("{}") << QString() << QStringList() << qint64(0) << false;
    // A string organization, an array usage and a numeric maintenance must each be ignored rather
    // than misread, so the results match the empty object.
    QTest::newRow("organization-not-a-map")
        << QByteArray(R"({"organization": "o1", "usage": [], "maintenance": 1})") << QString()
        << QStringList() << qint64(0) << false;
    // Entries that are not strings are expected as text rather than dropped: 42 becomes "42", 1.5
    // becomes "1.5", and true becomes "true".
    QTest::newRow("permissions-of-other-types")
        << QByteArray(R"({"permissions": ["view_stock", 42, 1.5, true]})") << QString()
        << QStringList{QStringLiteral("view_stock"), QStringLiteral("42"), QStringLiteral("1.5"),
                       QStringLiteral("true")}
        << qint64(0) << false;
    // 7.9 users is expected to truncate to 7, not round to 8; an organization holding only an id
    // still yields that id.
    QTest::newRow("fractional-member-count-truncated")
        << QByteArray(R"({"usage": {"users": 7.9}, "organization": {"id": "o9"}})")
        << QStringLiteral("o9") << QStringList() << qint64(7) << false;
    // A null photo_path is expected to give no value, not an empty string.
    QTest::newRow("null-photo-is-none") << QByteArray(R"({"photo_path": null})") << QString()
                                        << QStringList() << qint64(0) << false;
}

void SessionContextTest::toleratesMissingAndMistypedValues()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, organizationId);
    QFETCH(QStringList, permissions);
    QFETCH(qint64, memberCount);
    QFETCH(bool, hasPhoto);

    const SessionContext context = SessionContext::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(context.organizationId(), organizationId);
    QCOMPARE(context.organizationName(), QString());
    // The expected list is turned into a set so that both sides compare without regard to order.
    QCOMPARE(context.permissions(), QSet<QString>(permissions.begin(), permissions.end()));
    QCOMPARE(context.memberCount(), memberCount);
    QCOMPARE(context.photoPath().has_value(), hasPhoto);
    QVERIFY(!context.isAdmin());
    QVERIFY(!context.maintenanceEnabled());
}

VENDIMO_TEST_MAIN(SessionContextTest, QCoreApplication)
#include "session_context_test.moc"
