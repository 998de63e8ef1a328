// Rows of table tests that carry their own names: the name is the test's
// (INSTANTIATE_TEST_SUITE_P(..., RowName)) and the row prints as it in a
// failure message.
#pragma once

#include <concepts>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace named_rows {

// The first member of a table row: the row's test name, letters, digits
// and underscores.
struct NamedRow {
  std::string name;
};

template <std::derived_from<NamedRow> Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Names each test of a table after its row.
inline constexpr auto RowName = [](const auto& info) { return info.param.name; };

}  // namespace named_rows
