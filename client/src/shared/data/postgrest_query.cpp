/*
 * Collects a PostgREST table request through chained calls and turns it into a method, path,
 * percent-encoded query string, headers and JSON body. Each builder call only records state, such
 * as the operation, filters, orders, ranges and body. Nothing is encoded until request() walks
 * queryPairs() in a fixed order and adds the profile, content and Prefer headers that the
 * operation and options call for. The awaitable methods build that request, pass it to the
 * client's executeRest and reshape the answer as a response, an array, one object or an optional
 * object. The last of head(), insert(), upsert(), update() or remove() decides the operation, and
 * a query that calls none of them reads.
 */
#include "shared/data/postgrest_query.h"

#include "shared/data/supabase_client.h"
#include "shared/data/wire_format.h"
#include "shared/errors/backend_error.h"
#include "shared/errors/state_error.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>

namespace {

// The quote character toggles the state and is kept itself, so ` id, "full name" ` becomes
// `id,"full name"`; after an unmatched quote everything is kept as written.
QString withoutOuterWhitespace(const QString &columns)
{
    // Whitespace is dropped except inside double-quoted names.
    QString cleaned;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        cleaned.append(c);
    }
    return cleaned;
}

QString listItem(const QString &value)
{
    // Inside in.(…) a comma or parenthesis would end the item, and parsers differ on a bare
    // double quote, so such items are quoted; within quotes \" and \\ are escapes.
    const bool needsQuotes = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('('))
                             || value.contains(QLatin1Char(')')) || value.contains(QLatin1Char('"'))
                             || value.contains(QLatin1Char('\\'));
    // Items without those characters are sent unchanged, e.g. `42` or `abc`.
    if (!needsQuotes)
        return value;
    QString escaped = value;
    // Backslashes are doubled before quotes are escaped; in the other order the backslash added
    // before each quote would itself be doubled. Example: `say "hi"` becomes `"say \"hi\""` and
    // `a,b` becomes `"a,b"`.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Count::None yields an empty string; request() only calls this when a count was asked for.
QString countText(PostgrestQuery::Count count)
{
    switch (count) {
    case PostgrestQuery::Count::Exact:
        return QStringLiteral("count=exact");
    case PostgrestQuery::Count::Planned:
        return QStringLiteral("count=planned");
    case PostgrestQuery::Count::Estimated:
        return QStringLiteral("count=estimated");
    case PostgrestQuery::Count::None:
        break;
    }
    return {};
}

QString prefixed(const QString &referencedTable, const QString &key)
{
    // ("units", "order") gives `units.order`, while an empty table gives the bare key for the main
    // table.
    return referencedTable.isEmpty() ? key : referencedTable + QLatin1Char('.') + key;
}

} // namespace

// The client may be null: request() still works, but each awaitable method then throws StateError
// through requireClient().
PostgrestQuery::PostgrestQuery(QString table, SupabaseClient *client)
    : m_client(client)
    , m_table(std::move(table))
{}

PostgrestQuery &PostgrestQuery::schema(const QString &name)
{
    m_schema = name;
    return *this;
}

PostgrestQuery &PostgrestQuery::select(const QString &columns, Count count)
{
    // Having any select at all is what makes writes ask for return=representation and replaces the
    // `select=*` that head() would otherwise send.
    m_select = withoutOuterWhitespace(columns);
    // The count kind is kept apart from the operation, so it combines with a read, a head or a
    // write.
    m_count = count;
    return *this;
}

PostgrestQuery &PostgrestQuery::head()
{
    // Only the operation changes; queryPairs() supplies `select=*` when select() was never called.
    m_operation = Operation::Head;
    return *this;
}

PostgrestQuery &PostgrestQuery::eq(const QString &column, const QVariant &value)
{
    // Each filter becomes one key/value pair, e.g. eq("status", "active") gives
    // `status=eq.active`; two filters on one column give two pairs and both are sent.
    return addFilter(column, QStringLiteral("eq.") + valueText(value));
}

PostgrestQuery &PostgrestQuery::neq(const QString &column, const QVariant &value)
{
    return addFilter(column, QStringLiteral("neq.") + valueText(value));
}

PostgrestQuery &PostgrestQuery::gt(const QString &column, const QVariant &value)
{
    return addFilter(column, QStringLiteral("gt.") + valueText(value));
}

PostgrestQuery &PostgrestQuery::gte(const QString &column, const QVariant &value)
{
    return addFilter(column, QStringLiteral("gte.") + valueText(value));
}

PostgrestQuery &PostgrestQuery::lt(const QString &column, const QVariant &value)
{
    return addFilter(column, QStringLiteral("lt.") + valueText(value));
}

PostgrestQuery &PostgrestQuery::lte(const QString &column, const QVariant &value)
{
    return addFilter(column, QStringLiteral("lte.") + valueText(value));
}

PostgrestQuery &PostgrestQuery::like(const QString &column, const QString &pattern)
{
    // The pattern bypasses valueText() and reaches the query exactly as written.
    return addFilter(column, QStringLiteral("like.") + pattern);
}

PostgrestQuery &PostgrestQuery::ilike(const QString &column, const QString &pattern)
{
    return addFilter(column, QStringLiteral("ilike.") + pattern);
}

PostgrestQuery &PostgrestQuery::is(const QString &column, const QVariant &value)
{
    return addFilter(column, QStringLiteral("is.") + valueText(value));
}

PostgrestQuery &PostgrestQuery::in(const QString &column, const QVariantList &values)
{
    QStringList items;
    items.reserve(values.size());
    // Each value is written by valueText() and then quoted if needed: {1, "a,b", QVariant()} gives
    // `in.(1,"a,b",null)`; an empty list gives `in.()`.
    for (const QVariant &value : values)
        items.append(listItem(valueText(value)));
    return addFilter(column, QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')'));
}

PostgrestQuery &PostgrestQuery::orFilter(const QString &filters, const QString &referencedTable)
{
    // The filters text is wrapped in parentheses but not escaped: orFilter("a.eq.1,b.eq.2",
    // "units") adds `units.or=(a.eq.1,b.eq.2)`.
    return addFilter(prefixed(referencedTable, QStringLiteral("or")),
                     QLatin1Char('(') + filters + QLatin1Char(')'));
}

PostgrestQuery &PostgrestQuery::notFilter(const QString &column, const QString &op,
                                          const QVariant &value)
{
    // notFilter("deleted_at", "is", QVariant()) gives `not.is.null`.
    return addFilter(column, QStringLiteral("not.") + op + QLatin1Char('.') + valueText(value));
}

PostgrestQuery &PostgrestQuery::filter(const QString &column, const QString &op,
                                       const QVariant &value)
{
    // Any operator name is passed through as given; only the value is formatted.
    return addFilter(column, op + QLatin1Char('.') + valueText(value));
}

PostgrestQuery &PostgrestQuery::order(const QString &column, Direction direction, Nulls nulls,
                                      const QString &referencedTable)
{
    // Both parts are always spelled out, so order("name") yields `name.asc.nullslast`.
    const QString term = column
                         + (direction == Direction::Ascending ? QStringLiteral(".asc")
                                                              : QStringLiteral(".desc"))
                         + (nulls == Nulls::Last ? QStringLiteral(".nullslast")
                                                 : QStringLiteral(".nullsfirst"));
    // Terms for one referenced table share a list and are sent as one comma-joined key:
    // order("name") then order("id", Descending) give
    // `order=name.asc.nullslast,id.desc.nullslast`.
    for (auto &[table, terms] : m_orders) {
        if (table == referencedTable) {
            terms.append(term);
            return *this;
        }
    }
    m_orders.append({referencedTable, QStringList{term}});
    return *this;
}

PostgrestQuery &PostgrestQuery::range(qint64 from, qint64 to, const QString &referencedTable)
{
    for (auto &[table, bounds] : m_ranges) {
        if (table == referencedTable) {
            // Stored as offset and row count: range(10, 19) keeps {10, 10}, sent as offset=10 and
            // limit=10. A second range() for the same table replaces both.
            bounds = {from, to - from + 1};
            return *this;
        }
    }
    m_ranges.append({referencedTable, {from, to - from + 1}});
    return *this;
}

PostgrestQuery &PostgrestQuery::limit(qint64 count, const QString &referencedTable)
{
    for (auto &[table, bounds] : m_ranges) {
        if (table == referencedTable) {
            // An existing entry keeps its offset, so range(10, 19) then limit(5) sends offset=10
            // and limit=5.
            bounds.second = count;
            return *this;
        }
    }
    // With no earlier range() there is no offset, and queryPairs() sends only the limit.
    m_ranges.append({referencedTable, {std::nullopt, count}});
    return *this;
}

PostgrestQuery &PostgrestQuery::insert(const QJsonValue &rows, bool defaultToNull)
{
    m_operation = Operation::Insert;
    m_body = rows;
    m_defaultToNull = defaultToNull;
    // Cleared first so a single object, which gets no column list, never inherits one from an
    // earlier insert on this query.
    m_columns.clear();
    if (rows.isArray()) {
        // Several rows: name the union of their keys, so rows missing a key still line up.
        QSet<QString> seen;
        for (const QJsonValue &row : rows.toArray()) {
            // QJsonObject keys come sorted and earlier rows come first, so [{"b":1,"a":2},{"c":3}]
            // gives columns a, b, c; the set keeps a key shared by several rows to one entry.
            for (const QString &key : row.toObject().keys()) {
                if (!seen.contains(key)) {
                    seen.insert(key);
                    m_columns.append(key);
                }
            }
        }
    }
    return *this;
}

PostgrestQuery &PostgrestQuery::upsert(const QJsonValue &rows, const QString &onConflict,
                                       bool ignoreDuplicates)
{
    // insert() records body and columns with defaultToNull left true, so request() never adds
    // missing=default for an upsert.
    insert(rows);
    m_operation = Operation::Upsert;
    // An empty onConflict sends no on_conflict parameter.
    m_onConflict = onConflict;
    m_ignoreDuplicates = ignoreDuplicates;
    return *this;
}

PostgrestQuery &PostgrestQuery::update(const QJsonObject &values)
{
    m_operation = Operation::Update;
    m_body = values;
    return *this;
}

PostgrestQuery &PostgrestQuery::remove()
{
    m_operation = Operation::Delete;
    // Reset so DELETE goes without a body even after an earlier insert or update on this query.
    m_body.reset();
    return *this;
}

QString PostgrestQuery::valueText(const QVariant &value)
{
    // A null QVariant and an invalid one both become the literal `null`, which is what is(column,
    // QVariant()) relies on.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest round-trip form: 0.1 gives `0.1` rather than a long expansion, and 3.0 gives
        // `3`.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        // Integers, strings and other types use QVariant's own conversion, so 42 gives `42` and a
        // string passes unchanged.
        return value.toString();
    }
}

PostgrestQuery &PostgrestQuery::addFilter(const QString &key, const QString &value)
{
    // Appended, never merged or replaced, which keeps filters in call order.
    m_filters.append({key, value});
    return *this;
}

QList<QPair<QString, QString>> PostgrestQuery::queryPairs() const
{
    QList<QPair<QString, QString>> pairs;
    // The pair order is fixed: columns, on_conflict, select, filters in call order, then order,
    // offset and limit for each referenced table in first-use order.
    if (!m_columns.isEmpty()) {
        QStringList quoted;
        for (const QString &column : m_columns)
            quoted.append(QLatin1Char('"') + column + QLatin1Char('"'));
        pairs.append({QStringLiteral("columns"), quoted.join(QLatin1Char(','))});
    }
    if (m_operation == Operation::Upsert && !m_onConflict.isEmpty())
        pairs.append({QStringLiteral("on_conflict"), m_onConflict});
    // An explicit select wins; otherwise only HEAD gets `select=*`, and other operations send no
    // select.
    if (m_select)
        pairs.append({QStringLiteral("select"), *m_select});
    else if (m_operation == Operation::Head)
        pairs.append({QStringLiteral("select"), QStringLiteral("*")});
    pairs.append(m_filters);
    for (const auto &[table, terms] : m_orders)
        pairs.append({prefixed(table, QStringLiteral("order")), terms.join(QLatin1Char(','))});
    for (const auto &[table, bounds] : m_ranges) {
        // An entry made by limit() alone has no offset, so only its limit is sent.
        if (bounds.first)
            pairs.append({prefixed(table, QStringLiteral("offset")), QString::number(*bounds.first)});
        if (bounds.second)
            pairs.append({prefixed(table, QStringLiteral("limit")), QString::number(*bounds.second)});
    }
    return pairs;
}

PostgrestRequest PostgrestQuery::request(bool singleObject) const
{
    PostgrestRequest request;
    // The table name is encoded as a single path segment under `rest/v1/`.
    request.path = QStringLiteral("rest/v1/") + QString::fromLatin1(wire::encodePathSegment(m_table));

    QByteArray query;
    for (const auto &[key, value] : queryPairs()) {
        if (!query.isEmpty())
            query.append('&');
        query.append(wire::encodeQueryComponent(key));
        query.append('=');
        query.append(wire::encodeQueryComponent(value));
    }
    request.query = query;

    // GET and HEAD name the schema in Accept-Profile; writes name it in Content-Profile and also
    // send a JSON content type.
    const bool reads = m_operation == Operation::Read || m_operation == Operation::Head;
    switch (m_operation) {
    case Operation::Read:
        request.method = QByteArrayLiteral("GET");
        break;
    case Operation::Head:
        request.method = QByteArrayLiteral("HEAD");
        break;
    case Operation::Insert:
    case Operation::Upsert:
        request.method = QByteArrayLiteral("POST");
        break;
    case Operation::Update:
        request.method = QByteArrayLiteral("PATCH");
        break;
    case Operation::Delete:
        request.method = QByteArrayLiteral("DELETE");
        break;
    }

    request.headers.append({reads ? QByteArrayLiteral("Accept-Profile")
                                  : QByteArrayLiteral("Content-Profile"),
                            m_schema.toUtf8()});
    if (!reads)
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // Used by single(); maybeSingle() leaves it off and checks the row count itself.
    if (singleObject)
        request.headers.append({QByteArrayLiteral("Accept"),
                                QByteArrayLiteral("application/vnd.pgrst.object+json")});

    // Tokens join in this order; e.g. insert(rows, false).select() gives `Prefer: missing=default,
    // return=representation`.
    QStringList prefer;
    if (m_operation == Operation::Upsert)
        prefer.append(m_ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                         : QStringLiteral("resolution=merge-duplicates"));
    if ((m_operation == Operation::Insert || m_operation == Operation::Upsert) && !m_defaultToNull)
        prefer.append(QStringLiteral("missing=default"));
    if (m_count != Count::None) {
        prefer.append(countText(m_count));
        request.countRequested = true;
    }
    // A write returns its rows only when select() was called; reads never get this token.
    if (!reads && m_select)
        prefer.append(QStringLiteral("return=representation"));
    if (!prefer.isEmpty())
        request.headers.append({QByteArrayLiteral("Prefer"), prefer.join(QStringLiteral(", ")).toUtf8()});

    // Insert and upsert may hold an array or an object and update always an object; the body is
    // compact JSON, and is absent when no body was set or after remove().
    if (m_body)
        request.body = m_body->isArray()
                           ? QJsonDocument(m_body->toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(m_body->toObject()).toJson(QJsonDocument::Compact);
    return request;
}

SupabaseClient *PostgrestQuery::requireClient() const
{
    // Called before the first suspension of each awaitable method, so a query without a client
    // makes that method throw StateError.
    if (!m_client)
        throw StateError(QStringLiteral("PostgrestQuery without a backend client"));
    return m_client;
}

// Each of these reads the query before its first suspension, so a query built as a temporary
// may be awaited later.
QCoro::Task<PostgrestResponse> PostgrestQuery::execute() const
{
    SupabaseClient *client = requireClient();
    PostgrestRequest built = request();
    co_return co_await client->executeRest(std::move(built));
}

QCoro::Task<QJsonArray> PostgrestQuery::rows() const
{
    SupabaseClient *client = requireClient();
    PostgrestRequest built = request();
    const PostgrestResponse response = co_await client->executeRest(std::move(built));
    // Data that is not an array, such as the null of an empty answer, comes back as an empty
    // array.
    co_return response.data.toArray();
}

QCoro::Task<QJsonObject> PostgrestQuery::single() const
{
    SupabaseClient *client = requireClient();
    // The single-object Accept header leaves zero or several rows for the backend to reject; data
    // that is not an object becomes an empty object.
    PostgrestRequest built = request(true);
    const PostgrestResponse response = co_await client->executeRest(std::move(built));
    co_return response.data.toObject();
}

QCoro::Task<std::optional<QJsonObject>> PostgrestQuery::maybeSingle() const
{
    SupabaseClient *client = requireClient();
    // Fetches as a plain array and applies the one-row rule here, so zero rows give std::nullopt
    // instead of an error.
    PostgrestRequest built = request();
    const PostgrestResponse response = co_await client->executeRest(std::move(built));
    const QJsonArray rows = response.data.toArray();
    if (rows.isEmpty())
        co_return std::nullopt;
    // More than one row throws a BackendError with status 406 whose details carry the count, e.g.
    // "Results contain 3 rows".
    if (rows.size() > 1)
        throw BackendError(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                           QStringLiteral("PGRST116"), 406,
                           QStringLiteral("Results contain %1 rows, application/vnd.pgrst.object+json "
                                          "requires 1 row")
                               .arg(rows.size()));
    co_return rows.first().toObject();
}
