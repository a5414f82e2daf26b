#include "sql/condition_sql.h"

namespace vendimo::sql {
namespace {

using api_request::Operator;
using api_request::Quantifier;

const char *operatorSql(Operator op)
{
    switch (op) {
    case Operator::Eq:
        return " = ";
    case Operator::Neq:
        return " <> ";
    case Operator::Gt:
        return " > ";
    case Operator::Gte:
        return " >= ";
    case Operator::Lt:
        return " < ";
    case Operator::Lte:
        return " <= ";
    case Operator::Like:
        return " like ";
    case Operator::Ilike:
        return " ilike ";
    case Operator::Match:
        return " ~ ";
    case Operator::Imatch:
        return " ~* ";
    case Operator::IsDistinct:
        return " is distinct from ";
    case Operator::Contains:
        return " @> ";
    case Operator::ContainedIn:
        return " <@ ";
    case Operator::Overlaps:
        return " && ";
    case Operator::StrictlyLeft:
        return " << ";
    case Operator::StrictlyRight:
        return " >> ";
    case Operator::NotExtendsRight:
        return " &< ";
    case Operator::NotExtendsLeft:
        return " &> ";
    case Operator::Adjacent:
        return " -|- ";
    default:
        return nullptr;
    }
}

const char *textSearchFunction(Operator op)
{
    switch (op) {
    case Operator::Fts:
        return "to_tsquery(";
    case Operator::PlainFts:
        return "plainto_tsquery(";
    case Operator::PhraseFts:
        return "phraseto_tsquery(";
    case Operator::WebFts:
        return "websearch_to_tsquery(";
    default:
        return nullptr;
    }
}

void appendCondition(StatementBuilder &b, const std::string &alias, const api_request::Condition &c)
{
    b.sql(c.negated ? "not (" : "(").sql(alias).sql(".").ident(c.column);
    if (c.quantifier != Quantifier::None) {
        b.sql(operatorSql(c.op)).sql(c.quantifier == Quantifier::Any ? "any(" : "all(");
        b.param(arrayLiteral(c.values)).sql("))");
        return;
    }
    switch (c.op) {
    case Operator::In:
        b.sql(" = any(").param(arrayLiteral(c.values)).sql("))");
        return;
    case Operator::Is:
        // The value is one of four words the parser checked; each has its own fixed text.
        b.sql(c.value == "null"    ? " is null)"
              : c.value == "true"  ? " is true)"
              : c.value == "false" ? " is false)"
                                   : " is unknown)");
        return;
    default:
        break;
    }
    if (const char *fn = textSearchFunction(c.op)) {
        b.sql(" @@ ").sql(fn);
        if (!c.language.empty()) {
            b.param(c.language).sql("::regconfig, ");
        }
        b.param(c.value).sql("))");
        return;
    }
    b.sql(operatorSql(c.op)).param(c.value).sql(")");
}

} // namespace

std::string arrayLiteral(const std::vector<std::string> &values)
{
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
    if (tree.kind == api_request::LogicTree::Kind::Condition) {
        appendCondition(b, alias, tree.condition);
        return;
    }
    b.sql(tree.negated ? "not (" : "(");
    const char *glue = tree.kind == api_request::LogicTree::Kind::And ? " and " : " or ";
    for (std::size_t i = 0; i < tree.children.size(); ++i) {
        if (i > 0)
            b.sql(glue);
        appendLogicTree(b, alias, tree.children[i]);
    }
    b.sql(")");
}

} // namespace vendimo::sql
