/*
 * Parses filter values of the form `[not.]op[(modifier)].value` into Conditions, and or/and values
 * into LogicTrees. operatorPrefix reads the operator part against the kOperators table and is
 * shared by looksLikeFilter and parseCondition. parseCondition then reads the operand as a list, a
 * keyword or plain text, depending on the operator and modifier. logicTree splits a parenthesised
 * list at top-level commas, recurses into nested and(...) and or(...), and passes each leaf to
 * parseCondition with quoted values allowed. One node counter is threaded through the recursion.
 */
#include "api_request/filter_parser.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vendimo::api_request {
namespace {

// quantifiable allows an (any) or (all) modifier and textSearch allows a language modifier; an
// operator with neither refuses every modifier.
struct OperatorName
{
    std::string_view name;
    Operator op;
    bool quantifiable;
    bool textSearch;
};

constexpr std::array kOperators{
    OperatorName{"eq", Operator::Eq, true, false},
    OperatorName{"neq", Operator::Neq, false, false},
    OperatorName{"gt", Operator::Gt, true, false},
    OperatorName{"gte", Operator::Gte, true, false},
    OperatorName{"lt", Operator::Lt, true, false},
    OperatorName{"lte", Operator::Lte, true, false},
    OperatorName{"like", Operator::Like, true, false},
    OperatorName{"ilike", Operator::Ilike, true, false},
    OperatorName{"match", Operator::Match, true, false},
    OperatorName{"imatch", Operator::Imatch, true, false},
    OperatorName{"is", Operator::Is, false, false},
    OperatorName{"isdistinct", Operator::IsDistinct, false, false},
    OperatorName{"in", Operator::In, false, false},
    OperatorName{"cs", Operator::Contains, false, false},
    OperatorName{"cd", Operator::ContainedIn, false, false},
    OperatorName{"ov", Operator::Overlaps, false, false},
    OperatorName{"sl", Operator::StrictlyLeft, false, false},
    OperatorName{"sr", Operator::StrictlyRight, false, false},
    OperatorName{"nxr", Operator::NotExtendsRight, false, false},
    OperatorName{"nxl", Operator::NotExtendsLeft, false, false},
    OperatorName{"adj", Operator::Adjacent, false, false},
    OperatorName{"fts", Operator::Fts, false, true},
    OperatorName{"plfts", Operator::PlainFts, false, true},
    OperatorName{"phfts", Operator::PhraseFts, false, true},
    OperatorName{"wfts", Operator::WebFts, false, true},
};

// Linear search with an exact, case-sensitive match; "EQ" is not found.
const OperatorName *findOperator(std::string_view name)
{
    for (const auto &op : kOperators) {
        if (op.name == name) {
            return &op;
        }
    }
    return nullptr;
}

constexpr std::string_view kExpecting
    = "expecting \"not\" or operator (eq, gt, gte, lt, lte, neq, like, ilike, match, imatch, in, "
      "is, "
      "isdistinct, cs, cd, ov, sl, sr, nxr, nxl, adj, fts, plfts, phfts, wfts)";

errors::ApiError filterError(std::string_view column, std::string_view value, std::string details)
{
    return errors::badQuery("failed to parse filter (" + std::string(column) + "="
                                + std::string(value) + ")",
                            std::move(details));
}

// Removes one pair of surrounding double quotes and the backslash escapes inside them.
std::string unquote(std::string_view text)
{
    // Only text both starting and ending with a quote is changed: `"a\,b"` gives `a,b`. A
    // backslash right before the closing quote is kept, so `"a\"` gives `a\`.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::string(text);
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size()) {
            ++i;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Splits at commas outside double quotes, parentheses and braces (array values such as {a,b}).
std::vector<std::string_view> splitTopLevel(std::string_view text)
{
    // A backslash inside quotes skips the next character, so `\"` doesn't end the quote. Quotes
    // stay in the parts for callers to unquote. There is always at least one part: "" gives {""}
    // and "a," gives {"a",""}.
    std::vector<std::string_view> parts;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// `(a,"b,c",d)` or `{a,b}`: the elements, unquoted. An empty list has no elements.
std::optional<std::vector<std::string>> parseList(std::string_view text, char open, char close)
{
    if (text.size() < 2 || text.front() != open || text.back() != close) {
        return std::nullopt;
    }
    const auto inner = text.substr(1, text.size() - 2);
    std::vector<std::string> values;
    // "()" gives no elements, while "(,)" gives two empty ones.
    if (inner.empty()) {
        return values;
    }
    for (auto part : splitTopLevel(inner)) {
        values.push_back(unquote(part));
    }
    return values;
}

std::string wildcards(std::string text)
{
    // Like patterns use '*' for SQL's '%': "ab*" becomes "ab%".
    std::replace(text.begin(), text.end(), '*', '%');
    return text;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (auto &c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The operator part of a filter value: `[not.]op[(modifier)]`, and where the value starts.
struct OperatorPrefix
{
    bool negated = false;
    const OperatorName *op = nullptr;
    std::string modifier;
    bool hasModifier = false;
    std::size_t valueStart = 0;
};

std::optional<OperatorPrefix> operatorPrefix(std::string_view value)
{
    // Traces: "not.eq.5" gives negated, operator eq and valueStart 7, so the operand is "5".
    // "like(any).{a*}" gives modifier "any". "eq" with nothing after it gives nullopt, and "eq."
    // gives an empty operand.
    OperatorPrefix prefix;
    std::size_t pos = 0;
    if (value.substr(0, 4) == "not.") {
        prefix.negated = true;
        pos = 4;
    }
    const auto end = value.find_first_of(".(", pos);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    prefix.op = findOperator(value.substr(pos, end - pos));
    if (!prefix.op) {
        return std::nullopt;
    }
    pos = end;
    if (value[pos] == '(') {
        // The modifier ends at the first ')' and must be followed directly by '.'.
        const auto close = value.find(')', pos);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        prefix.modifier = std::string(value.substr(pos + 1, close - pos - 1));
        prefix.hasModifier = true;
        pos = close + 1;
    }
    if (pos >= value.size() || value[pos] != '.') {
        return std::nullopt;
    }
    prefix.valueStart = pos + 1;
    return prefix;
}

} // namespace

bool looksLikeFilter(std::string_view value)
{
    return operatorPrefix(value).has_value();
}

Parsed<Condition> parseCondition(std::string column, std::string_view value, bool quotedValues)
{
    auto prefix = operatorPrefix(value);
    if (!prefix) {
        // The message quotes the text up to the first dot: "foo.5" is reported as unexpected
        // "foo".
        return filterError(column, value,
                           "unexpected \"" + std::string(value.substr(0, value.find('.'))) + "\" "
                               + std::string(kExpecting));
    }
    Condition condition;
    condition.column = std::move(column);
    condition.op = prefix->op->op;
    condition.negated = prefix->negated;
    const auto operand = value.substr(prefix->valueStart);

    if (prefix->hasModifier) {
        // A text search operator takes its modifier as a non-empty language. Other quantifiable
        // operators take only "any" or "all", and any other combination is refused.
        if (prefix->op->textSearch) {
            condition.language = prefix->modifier;
            if (condition.language.empty()) {
                return filterError(condition.column, value, "empty text search configuration");
            }
        } else if (prefix->op->quantifiable
                   && (prefix->modifier == "any" || prefix->modifier == "all")) {
            condition.quantifier = prefix->modifier == "any" ? Quantifier::Any : Quantifier::All;
        } else {
            return filterError(condition.column, value,
                               "unexpected modifier \"" + prefix->modifier + "\" on operator "
                                   + std::string(prefix->op->name));
        }
    }

    const bool pattern = condition.op == Operator::Like || condition.op == Operator::Ilike;
    // A quantified operand must be a brace list such as {a,b}. Wildcards are converted only for
    // like and ilike.
    if (condition.quantifier != Quantifier::None) {
        auto values = parseList(operand, '{', '}');
        if (!values) {
            return filterError(condition.column, value, "expecting a list of values such as {a,b}");
        }
        for (auto &v : *values) {
            condition.values.push_back(pattern ? wildcards(std::move(v)) : std::move(v));
        }
        return condition;
    }
    switch (condition.op) {
    // Without a quantifier, in takes a parenthesised list; its elements are unquoted but not
    // wildcard-converted.
    case Operator::In: {
        auto values = parseList(operand, '(', ')');
        if (!values) {
            return filterError(condition.column, value, "expecting a list of values such as (a,b)");
        }
        condition.values = std::move(*values);
        return condition;
    }
    case Operator::Is: {
        // Lowercased before the check, so "NULL" is accepted as "null".
        condition.value = lower(quotedValues ? unquote(operand) : std::string(operand));
        if (condition.value != "null" && condition.value != "true" && condition.value != "false"
            && condition.value != "unknown") {
            return filterError(condition.column, value,
                               "unexpected \"" + std::string(operand)
                                   + "\" expecting null, true, false or unknown");
        }
        return condition;
    }
    default:
        break;
    }
    // Outside logic trees the operand is kept verbatim, quotes included.
    condition.value = quotedValues ? unquote(operand) : std::string(operand);
    if (pattern) {
        condition.value = wildcards(std::move(condition.value));
    }
    return condition;
}

namespace {

Parsed<LogicTree> logicTree(LogicTree::Kind kind, bool negated, std::string_view text,
                            std::size_t maxNodes, std::size_t &nodes)
{
    // Both lambdas quote the whole text of the tree being parsed in their message.
    const auto malformed = [&](std::string details) {
        return errors::badQuery("failed to parse logic tree (" + std::string(text) + ")",
                                std::move(details));
    };
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        return malformed("expecting a list in parentheses such as (a.eq.1,b.eq.2)");
    }
    const auto tooMany = [&] {
        return malformed("more than " + std::to_string(maxNodes)
                         + " conditions and logic operators");
    };
    // Each and/or node is counted before its children, then each leaf as it is reached; the first
    // count over maxNodes stops parsing. With maxNodes 2, "(a.eq.1,b.eq.2)" counts 1, 2, 3 and is
    // refused at b.
    if (++nodes > maxNodes) {
        return tooMany();
    }
    LogicTree tree;
    tree.kind = kind;
    tree.negated = negated;
    const auto inner = text.substr(1, text.size() - 2);
    if (inner.empty()) {
        return malformed("expecting at least one condition");
    }
    for (auto item : splitTopLevel(inner)) {
        bool itemNegated = false;
        auto rest = item;
        if (rest.substr(0, 4) == "not.") {
            itemNegated = true;
            rest.remove_prefix(4);
        }
        if (rest.substr(0, 4) == "and(" || rest.substr(0, 3) == "or(") {
            // The substring keeps the opening '(' so the recursive call sees "(...)" again.
            const bool isAnd = rest.front() == 'a';
            auto nested = logicTree(isAnd ? LogicTree::Kind::And : LogicTree::Kind::Or,
                                    itemNegated, rest.substr(isAnd ? 3 : 2), maxNodes, nodes);
            if (auto *error = std::get_if<errors::ApiError>(&nested)) {
                return *error;
            }
            tree.children.push_back(std::move(std::get<LogicTree>(nested)));
            continue;
        }
        if (++nodes > maxNodes) {
            return tooMany();
        }
        const auto dot = item.find('.');
        if (dot == std::string_view::npos || dot == 0) {
            return malformed("unexpected \"" + std::string(item)
                             + "\" expecting a condition such as column.eq.value");
        }
        // The column is the unquoted text before the first dot, and the rest is parsed with quoted
        // values allowed.
        auto condition = parseCondition(unquote(item.substr(0, dot)), item.substr(dot + 1), true);
        if (auto *error = std::get_if<errors::ApiError>(&condition)) {
            return *error;
        }
        LogicTree leaf;
        leaf.condition = std::move(std::get<Condition>(condition));
        tree.children.push_back(std::move(leaf));
    }
    return tree;
}

} // namespace

Parsed<LogicTree> parseLogicTree(LogicTree::Kind kind, bool negated, std::string_view text,
                                 std::size_t maxNodes)
{
    // Each call starts a fresh counter, so maxNodes bounds one tree; the total across parameters
    // is checked by the caller.
    std::size_t nodes = 0;
    return logicTree(kind, negated, text, maxNodes, nodes);
}

std::size_t logicTreeNodes(const LogicTree &tree)
{
    // A leaf counts 1, so "(a.eq.1,b.eq.2)" counts 3: the operator and two conditions.
    std::size_t nodes = 1;
    for (const auto &child : tree.children) {
        nodes += logicTreeNodes(child);
    }
    return nodes;
}

} // namespace vendimo::api_request
