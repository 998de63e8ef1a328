// Rows of table tests that carry their own names (a `name` member): the
// name is the test's (INSTANTIATE_TEST_SUITE_P(..., RowName)) and, with
// `using named_rows::PrintTo;` beside the row's type, the row prints as it
// in a failure message.
#pragma once

#include <concepts>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace named_rows {

// A table row: its `name` is its test's name, letters, digits and
// underscores.
template <class Row>
concept Named = requires(const Row& row) {
  { row.name } -> std::convertible_to<std::string>;
};

template <Named Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Names each test of a table after its row.
inline constexpr auto RowName = [](const auto& info) { return info.param.name; };

}  // namespace named_rows
