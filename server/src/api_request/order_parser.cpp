/*
 * Parses an order parameter term by term: a column name, double-quoted when it must hold dots or
 * commas, then dot-separated modifiers, then a comma before the next term. The first malformed
 * term ends parsing with an error quoting the whole parameter.
 */
#include "api_request/order_parser.h"

namespace vendimo::api_request {
namespace {

errors::ApiError orderError(std::string_view text, std::string details)
{
    return errors::badQuery("failed to parse order (" + std::string(text) + ")",
                            std::move(details));
}

} // namespace

Parsed<std::vector<OrderTerm>> parseOrder(std::string_view text)
{
    std::vector<OrderTerm> terms;
    std::string_view rest = text;
    while (true) {
        OrderTerm term;
        // Quoted names are taken verbatim, with no escape handling.
        if (!rest.empty() && rest.front() == '"') {
            const auto close = rest.find('"', 1);
            if (close == std::string_view::npos) {
                return orderError(text, "unterminated quoted column name");
            }
            term.column = std::string(rest.substr(1, close - 1));
            rest.remove_prefix(close + 1);
        } else {
            const auto end = rest.find_first_of(".,");
            term.column = std::string(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        }
        if (term.column.empty()) {
            return orderError(text, "expecting a column name");
        }
        // A parenthesis marks an embedded relation and is refused.
        if (term.column.find_first_of("()") != std::string::npos) {
            return orderError(text, "ordering by an embedded relation is not supported");
        }
        bool direction = false;
        bool nulls = false;
        while (!rest.empty() && rest.front() == '.') {
            rest.remove_prefix(1);
            const auto end = rest.find_first_of(".,");
            const auto word = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
            // Direction must come before nulls, and each may appear at most once:
            // "a.desc.nullslast" passes, while "a.nullslast.desc" and "a.asc.asc" are refused.
            if ((word == "asc" || word == "desc") && !direction && !nulls) {
                term.descending = word == "desc";
                direction = true;
            } else if ((word == "nullsfirst" || word == "nullslast") && !nulls) {
                term.nulls
                    = word == "nullsfirst" ? OrderTerm::Nulls::First : OrderTerm::Nulls::Last;
                nulls = true;
            } else {
                return orderError(
                    text, "unexpected \"" + std::string(word)
                              + "\" expecting \"asc\", \"desc\", \"nullsfirst\" or \"nullslast\"");
            }
        }
        terms.push_back(std::move(term));
        // A trailing comma starts an empty term, so "a," is refused with "expecting a column
        // name".
        if (rest.empty()) {
            break;
        }
        rest.remove_prefix(1); // the comma
    }
    return terms;
}

} // namespace vendimo::api_request
