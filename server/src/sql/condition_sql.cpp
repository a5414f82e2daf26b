/*
 * Renders parsed filter trees into a WHERE-clause fragment through a StatementBuilder; column
 * names go through ident and every user value becomes a bound parameter. appendLogicTree recurses
 * through and/or nodes, wrapping each group in parentheses and prefixing "not" when it is negated.
 * Leaves go to appendCondition, which takes its shape from operatorSql: a binary comparison, "=
 * any" over an array, a fixed "is" clause, or a text-search call. arrayLiteral builds the
 * PostgreSQL array text that in and quantified filters bind as one parameter.
 */
#include "sql/condition_sql.h"

namespace vendimo::sql {
namespace {

using api_request::Operator;
using api_request::Quantifier;

// How an operator becomes SQL. The switch names every operator and has no default, so a new
// operator does not compile quietly into a null text (-Wswitch).
struct OperatorSql
{
    // Binary gives col op value. In gives col = any(array). Is gives a fixed suffix. TextSearch
    // gives col @@ fn([language::regconfig, ] value).
    enum class Form { Binary, In, Is, TextSearch };
    Form form;
    // Null only for Is, which never reads it.
    const char *text; // the binary operator, or the text-search function with its parenthesis
};

OperatorSql operatorSql(Operator op)
{
    using Form = OperatorSql::Form;
    switch (op) {
    case Operator::Eq:
        return {Form::Binary, " = "};
    case Operator::Neq:
        return {Form::Binary, " <> "};
    case Operator::Gt:
        return {Form::Binary, " > "};
    case Operator::Gte:
        return {Form::Binary, " >= "};
    case Operator::Lt:
        return {Form::Binary, " < "};
    case Operator::Lte:
        return {Form::Binary, " <= "};
    case Operator::Like:
        return {Form::Binary, " like "};
    case Operator::Ilike:
        return {Form::Binary, " ilike "};
    case Operator::Match:
        return {Form::Binary, " ~ "};
    case Operator::Imatch:
        return {Form::Binary, " ~* "};
    case Operator::IsDistinct:
        return {Form::Binary, " is distinct from "};
    case Operator::Contains:
        return {Form::Binary, " @> "};
    case Operator::ContainedIn:
        return {Form::Binary, " <@ "};
    case Operator::Overlaps:
        return {Form::Binary, " && "};
    case Operator::StrictlyLeft:
        return {Form::Binary, " << "};
    case Operator::StrictlyRight:
        return {Form::Binary, " >> "};
    case Operator::NotExtendsRight:
        return {Form::Binary, " &< "};
    case Operator::NotExtendsLeft:
        return {Form::Binary, " &> "};
    case Operator::Adjacent:
        return {Form::Binary, " -|- "};
    case Operator::In:
        return {Form::In, " = any("};
    case Operator::Is:
        return {Form::Is, nullptr};
    case Operator::Fts:
        return {Form::TextSearch, "to_tsquery("};
    case Operator::PlainFts:
        return {Form::TextSearch, "plainto_tsquery("};
    case Operator::PhraseFts:
        return {Form::TextSearch, "phraseto_tsquery("};
    case Operator::WebFts:
        return {Form::TextSearch, "websearch_to_tsquery("};
    }
    // Reached only for a value outside the enum's named members, since every case returns.
    return {Form::Is, nullptr}; // unreachable: every operator is named above
}

void appendCondition(StatementBuilder &b, const std::string &alias, const api_request::Condition &c)
{
    using Form = OperatorSql::Form;
    const auto op = operatorSql(c.op);
    // Each branch closes the parenthesis opened here. For example, a negated eq on column price
    // with alias t gives not (t.price = <param>).
    b.sql(c.negated ? "not (" : "(").sql(alias).sql(".").ident(c.column);
    // The parser accepts a quantifier only on binary operators; anything else compares with `=`.
    if (c.quantifier != Quantifier::None) {
        // For example, gt with any and values 1 and 2 gives (t.col > any(<param {"1","2"}>)).
        b.sql(op.form == Form::Binary ? op.text : " = ")
            .sql(c.quantifier == Quantifier::Any ? "any(" : "all(");
        b.param(arrayLiteral(c.values)).sql("))");
        return;
    }
    switch (op.form) {
    case Form::In:
        // For example, in with a and b gives (t.col = any(<param {"a","b"}>)).
        b.sql(op.text).param(arrayLiteral(c.values)).sql("))");
        return;
    case Form::Is:
        // The value is one of four words the parser checked; each has its own fixed text.
        b.sql(c.value == "null"    ? " is null)"
              : c.value == "true"  ? " is true)"
              : c.value == "false" ? " is false)"
                                   : " is unknown)");
        return;
    case Form::TextSearch:
        b.sql(" @@ ").sql(op.text);
        // The language is optional and cast to regconfig. For example, english gives
        // to_tsquery(<param english>::regconfig, <param>).
        if (!c.language.empty()) {
            b.param(c.language).sql("::regconfig, ");
        }
        b.param(c.value).sql("))");
        return;
    case Form::Binary:
        b.sql(op.text).param(c.value).sql(")");
        return;
    }
}

} // namespace

std::string arrayLiteral(const std::vector<std::string> &values)
{
    // Quoting every element keeps commas, braces and spaces inside a single element. For example,
    // a,b and x"y give {"a,b","x\"y"}. A quoted NULL stays the text NULL, and no values give {},
    // which = any never matches.
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        out.push_back('"');
        for (char c : values[i]) {
            if (c == '"' || c == '\\')
                out.push_back('\\');
            out.push_back(c);
        }
        out.push_back('"');
    }
    out.push_back('}');
    return out;
}

void appendLogicTree(StatementBuilder &b, const std::string &alias,
                     const api_request::LogicTree &tree)
{
    // A leaf holds only its condition; children are not read.
    if (tree.kind == api_request::LogicTree::Kind::Condition) {
        appendCondition(b, alias, tree.condition);
        return;
    }
    b.sql(tree.negated ? "not (" : "(");
    // Any non-leaf kind other than And is joined with or.
    const char *glue = tree.kind == api_request::LogicTree::Kind::And ? " and " : " or ";
    for (std::size_t i = 0; i < tree.children.size(); ++i) {
        if (i > 0)
            b.sql(glue);
        appendLogicTree(b, alias, tree.children[i]);
    }
    b.sql(")");
}

} // namespace vendimo::sql
