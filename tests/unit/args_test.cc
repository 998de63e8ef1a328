// Splitting a Windows command line into arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args/args.h"

namespace {

TEST(Args, SplitsCommandLinesAsWindowsProgramsDo) {
  struct Case {
    std::string name;
    std::u16string line;
    std::vector<std::u16string> args;
  };
  const std::vector<Case> cases = {
      {"empty", u"", {}},
      {"blanks_only", u" \t ", {}},
      {"plain", u"prog -i a.json", {u"prog", u"-i", u"a.json"}},
      {"quoted_program", u"\"C:\\Program Files\\rs.exe\" --stdin", {u"C:\\Program Files\\rs.exe", u"--stdin"}},
      {"program_like_any_argument", u"pro\"g x\"y z", {u"prog xy", u"z"}},
      {"tabs_and_runs", u"p\ta  \t b", {u"p", u"a", u"b"}},
      {"empty_quoted", u"p \"\" x", {u"p", u"", u"x"}},
      {"doubled_quote_ends_quoting", u"p --policy-path \"a\"\"b c\"", {u"p", u"--policy-path", u"a\"b", u"c"}},
      {"tripled_quote", u"p \"a\"\"\"b c\"", {u"p", u"a\"b c"}},
      {"trailing_backslashes_in_quotes", u"p \"C:\\dir\\\\\"", {u"p", u"C:\\dir\\"}},
      {"odd_backslashes_before_quote", u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
      {"backslashes_without_quote", u"p a\\\\b\\ c\\", {u"p", u"a\\\\b\\", u"c\\"}},
      {"one_backslash_quote", u"p \\\"a", {u"p", u"\"a"}},
      {"quote_inside_word", u"p a\"b c\"d e", {u"p", u"ab cd", u"e"}},
      {"unclosed_quote", u"p \"a b", {u"p", u"a b"}},
      {"non_ascii",
       u"p --policy-name=\u00e9\u65e5 \"\U0001F600 x\"",
       {u"p", u"--policy-name=\u00e9\u65e5", u"\U0001F600 x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(args::SplitCommandLine(c.line), c.args) << c.name;
  }
}

}  // namespace
