// Splitting a Windows command line into arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args/args.h"

namespace {

TEST(Args, SplitsCommandLinesAsTheCRuntimeDoes) {
  struct Case {
    std::string name;
    std::u16string line;
    std::vector<std::u16string> args;
  };
  const std::vector<Case> cases = {
      {"empty", u"", {}},
      {"blanks_only_give_an_empty_name", u" \t ", {u""}},
      {"plain", u"prog -i a.json", {u"prog", u"-i", u"a.json"}},
      {"quoted_program", u"\"C:\\Program Files\\rs.exe\" --stdin", {u"C:\\Program Files\\rs.exe", u"--stdin"}},
      {"quotes_in_the_name_only_toggle", u"pro\"g x\"y z", {u"prog xy", u"z"}},
      // A batch file's "%~dp0"ruleshift.exe: the folder ends in a backslash.
      {"name_backslash_before_quote",
       u"\"C:\\tools dir\\\"ruleshift.exe --input \"a b.json\"",
       {u"C:\\tools dir\\ruleshift.exe", u"--input", u"a b.json"}},
      {"name_backslashes_are_plain", u"C:\\a\\\\\"b c\" d", {u"C:\\a\\\\b c", u"d"}},
      {"name_doubled_quote_toggles_twice", u"\"a\"\"b\" c", {u"ab", u"c"}},
      {"leading_blank_gives_an_empty_name", u" --input a.json", {u"", u"--input", u"a.json"}},
      {"leading_tab_gives_an_empty_name", u"\t\"x y\"", {u"", u"x y"}},
      {"tabs_and_runs", u"p\ta  \t b", {u"p", u"a", u"b"}},
      {"empty_quoted", u"p \"\" x", {u"p", u"", u"x"}},
      // The table of Microsoft's "Parsing C++ command-line arguments".
      {"ms_quoted_words", u"p \"a b c\" d e", {u"p", u"a b c", u"d", u"e"}},
      {"ms_escaped_quote_and_backslash", u"p \"ab\\\"c\" \"\\\\\" d", {u"p", u"ab\"c", u"\\", u"d"}},
      {"ms_plain_backslashes", u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
      {"ms_odd_backslashes", u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
      {"ms_even_backslashes", u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
      // Where today's C runtime (since 2008) and CommandLineToArgvW differ,
      // a doubled quote inside quotes keeps the quoted part open: the first
      // row is the last of that table, the others follow from its rule.
      {"doubled_quote_after_quoted_part", u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
      {"doubled_quote_keeps_quoting", u"p \"a\"\"b c\"", {u"p", u"a\"b c"}},
      {"tripled_quote_closes_after_one", u"p \"a\"\"\"b c\"", {u"p", u"a\"b", u"c"}},
      {"tripled_quotes_around", u"p \"\"\"a b\"\"\"", {u"p", u"\"a b\""}},
      {"say_hi", u"p --policy-name \"say \"\"hi\"\" now\"", {u"p", u"--policy-name", u"say \"hi\" now"}},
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
