#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "api_request/types.h"

namespace vendimo::api_request {

// True when `value` starts like a filter (`[not.]operator.` or `operator(modifier).`), which is
// how a procedure argument in the query string is told apart from a filter on its result.
bool looksLikeFilter(std::string_view value);

// Parses the value of `column=[not.]op[(modifier)].value`. Inside `or=(...)` and `and=(...)`,
// values may be double-quoted to hold commas and parentheses (`quotedValues`).
Parsed<Condition> parseCondition(std::string column, std::string_view value,
                                 bool quotedValues = false);

// Parses the value of `or=`/`and=`: `(item,item,...)` where an item is `column.op.value` or a
// nested `and(...)`, `or(...)`, `not.and(...)`, `not.or(...)`. A tree of more than `maxNodes`
// nodes (conditions and and/or operators, this one included) is refused as soon as it is seen,
// which also bounds the recursion.
Parsed<LogicTree> parseLogicTree(LogicTree::Kind kind, bool negated, std::string_view text,
                                 std::size_t maxNodes = std::numeric_limits<std::size_t>::max());

// The nodes of a tree: every condition and every and/or operator.
std::size_t logicTreeNodes(const LogicTree &tree);

} // namespace vendimo::api_request
