// Reading /rest/v1 requests: query strings and headers into a typed request, or the 4xx error.
#include <gtest/gtest.h>

#include "api_request/api_request.h"

namespace {

using namespace vendimo::api_request;

// A compact text of the parts of a request the cases look at, so each case is one line.
std::string show(const SelectItem &item)
{
    // Columns render as alias:name::cast, leaving out empty parts. Embeds add !hint and !inner,
    // then their children recursively inside parentheses. The output therefore reads like the
    // select syntax, e.g. seller:profiles!fk(name,org:orgs!inner(id)) comes back as written.
    switch (item.kind) {
    case SelectItem::Kind::Star:
        return "*";
    case SelectItem::Kind::Column:
        return (item.alias.empty() ? "" : item.alias + ":") + item.name
               + (item.cast.empty() ? "" : "::" + item.cast);
    case SelectItem::Kind::Embed: {
        std::string out = (item.alias.empty() ? "" : item.alias + ":") + item.name;
        if (!item.hint.empty())
            out += "!" + item.hint;
        if (item.inner)
            out += "!inner";
        out += "(";
        for (std::size_t i = 0; i < item.children.size(); ++i) {
            out += (i ? "," : "") + show(item.children[i]);
        }
        return out + ")";
    }
    }
    // This is reached only if kind holds none of the three enumerators.
    return {};
}

const char *operatorName(Operator op)
{
    // A name is picked by the operator's integer value, so output is right only while this
    // 25-entry table follows Operator's enumerator order.
    static const char *names[]
        = {"eq",     "neq", "gt",         "gte", "lt",    "lte",   "like", "ilike", "match",
           "imatch", "is",  "isdistinct", "in",  "cs",    "cd",    "ov",   "sl",    "sr",
           "nxr",    "nxl", "adj",        "fts", "plfts", "phfts", "wfts"};
    return names[static_cast<int>(op)];
}

std::string show(const LogicTree &tree)
{
    // A condition renders as [not ]column.op, then (any) or (all), then (language), then its value
    // in brackets.
    if (tree.kind == LogicTree::Kind::Condition) {
        const auto &c = tree.condition;
        std::string out = (c.negated ? "not " : "") + c.column + "." + operatorName(c.op);
        if (c.quantifier != Quantifier::None)
            out += c.quantifier == Quantifier::Any ? "(any)" : "(all)";
        if (!c.language.empty())
            out += "(" + c.language + ")";
        // In-lists and quantified operators show each element joined by '|'. An element that
        // itself holds a comma, such as "y,z", is then visibly one element.
        if (c.op == Operator::In || c.quantifier != Quantifier::None) {
            out += "[";
            for (std::size_t i = 0; i < c.values.size(); ++i)
                out += (i ? "|" : "") + c.values[i];
            return out + "]";
        }
        return out + "[" + c.value + "]";
    }
    // Groups render as [not ]and(...) or [not ]or(...), with children in order separated by
    // commas.
    std::string out = std::string(tree.negated ? "not " : "")
                      + (tree.kind == LogicTree::Kind::And ? "and(" : "or(");
    for (std::size_t i = 0; i < tree.children.size(); ++i)
        out += (i ? "," : "") + show(tree.children[i]);
    return out + ")";
}

// Each step is followed by a dot, so the result prefixes a column directly. An empty path gives ""
// and ["rel","sub"] gives "rel.sub.".
std::string showPath(const EmbedPath &path)
{
    std::string out;
    for (const auto &step : path)
        out += step + ".";
    return out;
}

// Sections always come in the same order: select, one " where" per filter, orders, ranges as
// offset+limit with '_' for an absent part, arguments, columns, on_conflict.
std::string show(const ApiRequest &request)
{
    std::string out = "select=";
    for (std::size_t i = 0; i < request.select.size(); ++i)
        out += (i ? "," : "") + show(request.select[i]);
    for (const auto &filter : request.filters)
        out += " where " + showPath(filter.path) + show(filter.tree);
    for (const auto &order : request.orders) {
        out += " order " + showPath(order.path);
        for (const auto &term : order.terms) {
            out += term.column + (term.descending ? "-desc" : "-asc");
            if (term.nulls != OrderTerm::Nulls::Default) {
                out += term.nulls == OrderTerm::Nulls::First ? "-nullsfirst" : "-nullslast";
            }
            out += ";";
        }
    }
    for (const auto &range : request.ranges) {
        // Worked example: rel.limit=2&rel.offset=4 renders as " range rel.4+2", with the offset
        // first.
        out += " range " + showPath(range.path)
               + (range.offset ? std::to_string(*range.offset) : "_") + "+"
               + (range.limit ? std::to_string(*range.limit) : "_");
    }
    for (const auto &[name, value] : request.arguments)
        out += " arg " + name + "=" + value;
    if (request.columns) {
        out += " columns";
        for (const auto &c : *request.columns)
            out += " " + c;
    }
    if (request.onConflict) {
        out += " on_conflict";
        for (const auto &c : *request.onConflict)
            out += " " + c;
    }
    return out;
}

// "public" and "other" are exposed. POST and PATCH get "{}" as the body because an empty insert
// body is refused (see emptyInsertBody), which would hide the query-string result.
Parsed<ApiRequest> parse(const std::string &path, const std::string &query,
                         Method method = Method::Get)
{
    RawRequest raw;
    raw.method = method;
    raw.path = path;
    raw.query = query;
    raw.body = method == Method::Post || method == Method::Patch ? "{}" : "";
    return parseApiRequest(raw, {"public", "other"});
}

struct QueryCase
{
    const char *name;
    std::string path;
    std::string query;
    // On success this holds the compact text from show(). On refusal it holds the error code.
    std::string parsed; // the compact text, or the error code when the query is refused
    // This stays 0 for cases that should parse.
    int status = 0;     // the HTTP status of the refusal
};

class QueryStrings : public testing::TestWithParam<QueryCase>
{
};

// On refusal, the code and status are compared, and the message and details are printed. A case
// that should parse but is refused compares its expected text against the code and so fails.
TEST_P(QueryStrings, parseToTheirRequestOrError)
{
    const auto &c = GetParam();
    auto result = parse(c.path, c.query);
    if (auto *error = std::get_if<vendimo::errors::ApiError>(&result)) {
        EXPECT_EQ(error->code, c.parsed) << error->message << " / " << error->details.value_or("");
        EXPECT_EQ(error->status, c.status) << c.parsed;
    } else {
        EXPECT_EQ(show(std::get<ApiRequest>(result)), c.parsed);
    }
}

// Worked example from clientListQuery: %2C and %28 decode and '+' becomes a space. The like
// wildcard '*' becomes '%'. g=in.(x,"y,z","w(1)",q"r) yields [x|y,z|w(1)|q"r]: quoted elements
// keep commas and parentheses, and an unquoted element keeps its quote. Also covered: embedded
// paths, is-values in any case, spread and unknown-operator refusals, a negative or non-numeric
// limit, and a nested table path (404 PGRST125).
INSTANTIATE_TEST_SUITE_P(
    RestQueries, QueryStrings,
    testing::Values(
        // What the JavaScript client sends for a typical list (space, %, quotes and parentheses
        // encoded).
        QueryCase{"clientListQuery", "t",
                  "select=a%2Cb%2Crel%3Aother%28c%29&a=eq.5&b=ilike.%25Jo+hn%25&or=%28a.ilike.*x*%"
                  "2Cb.eq.1%29"
                  "&c=is.null&g=in.%28x%2C%22y%2Cz%22%2C%22w%281%29%22%2Cq%22r%29"
                  "&order=a.desc.nullslast%2Cb.asc&offset=0&limit=50",
                  "select=a,b,rel:other(c) where a.eq[5] where b.ilike[%Jo hn%] where "
                  "or(a.ilike[%x%],b.eq[1])"
                  " where c.is[null] where g.in[x|y,z|w(1)|q\"r] order a-desc-nullslast;b-asc; "
                  "range 0+50"},
        QueryCase{"noSelectMeansStar", "t", "", "select=*"},
        QueryCase{"emptySelectMeansStar", "t", "select=", "select=*"},
        QueryCase{"blanksOutsideQuotesIgnored", "t", "select=a,+b+,%22my+col%22",
                  "select=a,b,my col"},
        QueryCase{"aliasAndCast", "t", "select=n:name,id::text,x:id::int",
                  "select=n:name,id::text,x:id::int"},
        QueryCase{"embedWithHintInnerAndNesting", "t",
                  "select=*,seller:profiles!sales_created_by_fkey(name,org:orgs!inner(id))",
                  "select=*,seller:profiles!sales_created_by_fkey(name,org:orgs!inner(id))"},
        QueryCase{"emptyEmbed", "t", "select=id,rel!inner()", "select=id,rel!inner()"},
        QueryCase{"unclosedEmbed", "t", "select=a,rel(b", "PGRST100", 400},
        QueryCase{"danglingComma", "t", "select=a,", "PGRST100", 400},
        QueryCase{"hintWithoutEmbed", "t", "select=rel!fk", "PGRST100", 400},
        QueryCase{"spreadRefused", "t", "select=...rel(a)", "PGRST100", 400},
        QueryCase{"negatedAndQuantified", "t",
                  "a=not.eq.5&b=like(any).%7Bx*%2Cy*%7D&c=gt(all).%7B1%2C2%7D",
                  "select=* where not a.eq[5] where b.like(any)[x%|y%] where c.gt(all)[1|2]"},
        QueryCase{"isValuesAnyCase", "t", "a=is.TRUE&b=not.is.null&c=is.unknown",
                  "select=* where a.is[true] where not b.is[null] where c.is[unknown]"},
        QueryCase{"isRefusesOtherValues", "t", "a=is.maybe", "PGRST100", 400},
        QueryCase{"arraysRangesAndTextSearch", "t",
                  "tags=cs.%7Ba%2Cb%7D&tags=ov.%7Bc%7D&r=adj.%5B1%2C5%29&d=fts(portuguese).gato&e="
                  "wfts.a+b&f=isdistinct.5",
                  "select=* where tags.cs[{a,b}] where tags.ov[{c}] where r.adj[[1,5)] where "
                  "d.fts(portuguese)[gato]"
                  " where e.wfts[a b] where f.isdistinct[5]"},
        QueryCase{"valueKeepsDotsAndEquals", "t", "email=eq.a.b%3Dc%40d.com",
                  "select=* where email.eq[a.b=c@d.com]"},
        QueryCase{"emptyInList", "t", "id=in.()", "select=* where id.in[]"},
        QueryCase{"inWithoutParentheses", "t", "id=in.1,2", "PGRST100", 400},
        QueryCase{"unknownOperator", "t", "a=zz.5", "PGRST100", 400},
        QueryCase{"valueWithoutOperatorOnTable", "t", "a=5", "PGRST100", 400},
        QueryCase{
            "nestedLogicWithQuotes", "t",
            "and=(a.eq.1,or(b.eq.2,not.and(c.eq.3,d.eq.%22x,(y)%22)),e.in.(1,%222,3%22))",
            "select=* where and(a.eq[1],or(b.eq[2],not and(c.eq[3],d.eq[x,(y)])),e.in[1|2,3])"},
        QueryCase{"negatedLogicTree", "t", "not.or=(a.eq.1,b.cs.%7B1%2C2%7D)",
                  "select=* where not or(a.eq[1],b.cs[{1,2}])"},
        QueryCase{"logicTreeNeedsParentheses", "t", "or=a.eq.1", "PGRST100", 400},
        QueryCase{"logicTreeItemWithoutOperator", "t", "or=(a.eq.1,b)", "PGRST100", 400},
        QueryCase{"embeddedPaths", "t",
                  "rel.a=eq.1&rel.or=(b.eq.2,c.eq.3)&rel.sub.order=d.desc&rel.limit=2&rel.offset=4",
                  "select=* where rel.a.eq[1] where rel.or(b.eq[2],c.eq[3]) order rel.sub.d-desc; "
                  "range rel.4+2"},
        QueryCase{"orderByUnknownModifier", "t", "order=a.up", "PGRST100", 400},
        QueryCase{"orderByEmbeddedRefused", "t", "order=rel(a).asc", "PGRST100", 400},
        QueryCase{"quotedOrderColumn", "t", "order=%22my.col%22.desc",
                  "select=* order my.col-desc;"},
        QueryCase{"negativeLimit", "t", "limit=-1", "PGRST100", 400},
        QueryCase{"textLimit", "t", "offset=x", "PGRST100", 400},
        QueryCase{"columnsAndConflictTarget", "t",
                  "columns=%22a%22%2C%22b%22&on_conflict=id,org_id",
                  "select=* columns a b on_conflict id org_id"},
        QueryCase{"emptyColumnName", "t", "columns=a,,b", "PGRST100", 400},
        QueryCase{"procedureArgumentsAndFilters", "rpc/fn",
                  "p_a=1&p_arr=%7B1%2C2%7D&x=gt.3&select=x",
                  "select=x where x.gt[3] arg p_a=1 arg p_arr={1,2}"},
        QueryCase{"nestedPathIsNotARelation", "a/b", "", "PGRST125", 404}),
    [](const testing::TestParamInfo<QueryCase> &p) { return std::string(p.param.name); });

// The profile goes to Accept-Profile on GET and to Content-Profile otherwise (see the ternary in
// the test).
struct HeaderCase
{
    const char *name;
    Method method;
    std::string path;
    std::optional<std::string_view> accept;
    std::optional<std::string_view> profile;
    std::string body;
    // This is a PGRST code when the request must be refused.
    std::string error; // empty when accepted
    int status = 0;    // the HTTP status of the refusal
};

class RequestHeaders : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(RequestHeaders, areAcceptedOrRefused)
{
    const auto &c = GetParam();
    RawRequest raw;
    raw.method = c.method;
    raw.path = c.path;
    raw.accept = c.accept;
    (c.method == Method::Get ? raw.acceptProfile : raw.contentProfile) = c.profile;
    raw.body = c.body;
    auto result = parseApiRequest(raw, {"public", "other"});
    if (c.error.empty()) {
        ASSERT_TRUE(std::holds_alternative<ApiRequest>(result))
            << std::get<vendimo::errors::ApiError>(result).message;
    } else {
        ASSERT_TRUE(std::holds_alternative<vendimo::errors::ApiError>(result));
        EXPECT_EQ(std::get<vendimo::errors::ApiError>(result).code, c.error);
        EXPECT_EQ(std::get<vendimo::errors::ApiError>(result).status, c.status) << c.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RestHeaders, RequestHeaders,
    testing::Values(
        HeaderCase{"anyAccept", Method::Get, "t", "*/*", std::nullopt, "", ""},
        HeaderCase{"singleObject", Method::Get, "t", "application/vnd.pgrst.object+json",
                   std::nullopt, "", ""},
        HeaderCase{"csvRefused", Method::Get, "t", "text/csv", std::nullopt, "", "PGRST107", 406},
        HeaderCase{"exposedProfile", Method::Get, "t", std::nullopt, "other", "", ""},
        HeaderCase{"hiddenProfile", Method::Get, "t", std::nullopt, "auth", "", "PGRST106", 406},
        HeaderCase{"hiddenContentProfile", Method::Post, "t", std::nullopt, "auth", "{}",
                   "PGRST106", 406},
        HeaderCase{"invalidJson", Method::Post, "t", std::nullopt, std::nullopt,
                   "{\"a\":", "PGRST102", 400},
        HeaderCase{"emptyInsertBody", Method::Post, "t", std::nullopt, std::nullopt, "", "PGRST102",
                   400},
        HeaderCase{"scalarBody", Method::Post, "t", std::nullopt, std::nullopt, "5", "PGRST102",
                   400},
        HeaderCase{"arrayOfScalars", Method::Post, "t", std::nullopt, std::nullopt, "[1,2]",
                   "PGRST102", 400},
        HeaderCase{"arrayForProcedure", Method::Post, "rpc/f", std::nullopt, std::nullopt, "[]",
                   "PGRST102", 400},
        HeaderCase{"emptyProcedureBody", Method::Post, "rpc/f", std::nullopt, std::nullopt, "", ""},
        HeaderCase{"patchArray", Method::Patch, "t", std::nullopt, std::nullopt, "[{}]", "PGRST102",
                   400},
        HeaderCase{"deleteProcedure", Method::Delete, "rpc/f", std::nullopt, std::nullopt, "",
                   "PGRST101", 405}),
    [](const testing::TestParamInfo<HeaderCase> &p) { return std::string(p.param.name); });

// Preferences come from several Prefer headers, each split at commas, with blanks after commas
// tolerated. tx=rollback must be accepted, though its effect is not checked here.
TEST(Preferences, readEveryCommaSeparatedItemOfEveryHeader)
{
    RawRequest raw;
    raw.method = Method::Post;
    raw.path = "t";
    raw.body = "[]";
    // These views point at string literals, so they stay valid through parsing.
    raw.prefer = {"count=exact, return=representation",
                  "resolution=merge-duplicates,missing=default, tx=rollback"};
    auto result = parseApiRequest(raw, {"public"});
    ASSERT_TRUE(std::holds_alternative<ApiRequest>(result));
    const auto &prefer = std::get<ApiRequest>(result).prefer;
    EXPECT_EQ(prefer.count, Preferences::Count::Exact);
    EXPECT_EQ(prefer.returning, Preferences::Return::Representation);
    EXPECT_EQ(prefer.resolution, Preferences::Resolution::MergeDuplicates);
    EXPECT_TRUE(prefer.missingDefault);
}

// The same query text is refused on both methods with the parser's generic PGRST100 code.
TEST(Ranges, areRefusedOnPatchAndDeleteWhereTheyWouldBeIgnored)
{
    // A DELETE that silently ignored its limit would remove every matching row.
    for (auto method : {Method::Patch, Method::Delete}) {
        auto result = parse("t", "id=gt.1&limit=1", method);
        ASSERT_TRUE(std::holds_alternative<vendimo::errors::ApiError>(result));
        EXPECT_EQ(std::get<vendimo::errors::ApiError>(result).code, "PGRST100");
    }
}

} // namespace
