#pragma once

#include <string>
#include <vector>

#include "api_request/types.h"
#include "sql/statement_builder.h"

namespace vendimo::sql {

// A PostgreSQL array literal (`{"a","b\"c"}`) holding `values`, bound as one parameter.
std::string arrayLiteral(const std::vector<std::string> &values);

// Appends a filter tree on the relation aliased `alias`, every value bound.
void appendLogicTree(StatementBuilder &b, const std::string &alias,
                     const api_request::LogicTree &tree);

} // namespace vendimo::sql
