// What counts as UTF-8: the shortest form of a scalar value, no surrogates,
// nothing past U+10FFFF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utf8/utf8.h"

namespace {

TEST(Utf8, ValidIsTheShortestFormOfAScalarValue) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{
           {"", true},
           {"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},  // one to four bytes
           {"\xf4\x8f\xbf\xbf", true},                       // U+10FFFF, the last
           {"\xf4\x90\x80\x80", false},                      // past it
           {"\xed\xa0\x80", false},                          // a surrogate
           {"\xc0\x80", false},                              // an overlong NUL
           {"\xe2\x82", false},                              // cut short
           {"\xff", false},
       }) {
    EXPECT_EQ(utf8::Valid(c.bytes), c.valid) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
