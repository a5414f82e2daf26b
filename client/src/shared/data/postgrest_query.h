#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class SupabaseClient;

// A table request in PostgREST's dialect, ready to send: method, path under the backend
// address, the encoded query string and the headers of the request itself.
struct PostgrestRequest
{
    QByteArray method;
    QString path;
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    bool countRequested = false;
};

struct PostgrestResponse
{
    int status = 0;
    QJsonValue data; // null for an empty answer
    std::optional<qint64> count;
};

// Builds one table request: `client.from("products").select("id, name").eq("status", "active")
// .order("name").rows()`. Filters keep their call order; every value is percent-encoded.
class PostgrestQuery
{
public:
    enum class Count { None, Exact, Planned, Estimated };
    enum class Direction { Ascending, Descending };
    enum class Nulls { Last, First };

    explicit PostgrestQuery(QString table, SupabaseClient *client = nullptr);

    PostgrestQuery &schema(const QString &name);

    // Columns, with embedded relations ("id, name, unit:units(name)"). With a write, asks
    // for the written rows back.
    PostgrestQuery &select(const QString &columns = QStringLiteral("*"), Count count = Count::None);
    // Only the count: HEAD, no rows.
    PostgrestQuery &head();

    PostgrestQuery &eq(const QString &column, const QVariant &value);
    PostgrestQuery &neq(const QString &column, const QVariant &value);
    PostgrestQuery &gt(const QString &column, const QVariant &value);
    PostgrestQuery &gte(const QString &column, const QVariant &value);
    PostgrestQuery &lt(const QString &column, const QVariant &value);
    PostgrestQuery &lte(const QString &column, const QVariant &value);
    PostgrestQuery &like(const QString &column, const QString &pattern);
    PostgrestQuery &ilike(const QString &column, const QString &pattern);
    // `is.null`, `is.true` or `is.false`: a null QVariant or a bool.
    PostgrestQuery &is(const QString &column, const QVariant &value);
    PostgrestQuery &in(const QString &column, const QVariantList &values);
    // Alternatives in the dialect's own syntax: "name_search.ilike.*x*,barcode.eq.123".
    PostgrestQuery &orFilter(const QString &filters, const QString &referencedTable = {});
    PostgrestQuery &notFilter(const QString &column, const QString &op, const QVariant &value);
    PostgrestQuery &filter(const QString &column, const QString &op, const QVariant &value);

    // Nulls come last unless asked otherwise; the direction and the nulls are always sent.
    PostgrestQuery &order(const QString &column, Direction direction = Direction::Ascending,
                          Nulls nulls = Nulls::Last, const QString &referencedTable = {});
    // Rows from..to, both included, counted from 0.
    PostgrestQuery &range(qint64 from, qint64 to, const QString &referencedTable = {});
    PostgrestQuery &limit(qint64 count, const QString &referencedTable = {});

    // An object or an array of objects. defaultToNull false lets missing columns take their
    // database defaults.
    PostgrestQuery &insert(const QJsonValue &rows, bool defaultToNull = true);
    PostgrestQuery &upsert(const QJsonValue &rows, const QString &onConflict = {},
                           bool ignoreDuplicates = false);
    PostgrestQuery &update(const QJsonObject &values);
    PostgrestQuery &remove();

    // The request as it goes on the wire; singleObject asks for one bare object.
    PostgrestRequest request(bool singleObject = false) const;

    QCoro::Task<PostgrestResponse> execute() const;
    QCoro::Task<QJsonArray> rows() const;
    // Exactly one row, else the backend's PGRST116 error.
    QCoro::Task<QJsonObject> single() const;
    // At most one row: none for zero rows, an error for more than one.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;

    // How a value is written in a filter: null, true/false, numbers in the shortest exact form,
    // dates in ISO 8601.
    static QString valueText(const QVariant &value);

private:
    enum class Operation { Read, Head, Insert, Upsert, Update, Delete };

    PostgrestQuery &addFilter(const QString &key, const QString &value);
    QList<QPair<QString, QString>> queryPairs() const;
    SupabaseClient *requireClient() const;

    SupabaseClient *m_client;
    QString m_table;
    QString m_schema = QStringLiteral("public");
    Operation m_operation = Operation::Read;
    std::optional<QString> m_select;
    Count m_count = Count::None;
    QList<QPair<QString, QString>> m_filters;
    // Keyed by the referenced table ("" for the main one), in first-use order.
    QList<QPair<QString, QStringList>> m_orders;
    QList<QPair<QString, QPair<std::optional<qint64>, std::optional<qint64>>>> m_ranges;
    std::optional<QJsonValue> m_body;
    QStringList m_columns;
    QString m_onConflict;
    bool m_ignoreDuplicates = false;
    bool m_defaultToNull = true;
};
