// System failure descriptions as the failure line shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace {

// Checks how fileio::ReasonText fits system error texts into a longer line.
TEST(Reason, FirstLetterLowerWhereTheSecondIsToo) {
  // "I/O error" keeps its capital because a slash follows it; "X" has no second character and is
  // lowered.
  for (const auto& [description, shown] : std::vector<std::pair<std::string, std::string>>{
           {"No such file or directory", "no such file or directory"},
           {"Input/output error", "input/output error"},
           {"I/O error", "I/O error"},
           {"EOF", "EOF"},
           {"already lower", "already lower"},
           {"X", "x"},
           {"", ""},
       }) {
    EXPECT_EQ(fileio::ReasonText(description), shown) << description;
  }
}

}  // namespace
