// The command line through the built binary: streams, texts and statuses.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const std::string kHelp =
    "Usage: ruleshift [flags]\n"
    "\n"
    "converts directory check assertions into authorizer check_decision assertions\n"
    "\n"
    "Flags:\n"
    "  -h, --help                     Show context-sensitive help.\n"
    "  -i, --input=STRING             assertions file path\n"
    "  -o, --output=STRING            decisions file path\n"
    "      --policy-name=\"policy-rebac\"\n"
    "                                 policy name\n"
    "      --policy-path=\"rebac.check\"\n"
    "                                 policy package path\n"
    "      --policy-rule=\"allowed\"    policy rule name\n"
    "      --identity-type=\"sub\"      identity type (sub|jwt|manual|none)\n"
    "      --stdin                    read input from StdIn\n"
    "      --version                  version info\n";
const std::string kUsage = kHelp + "\n";
const std::string kEmptyDocument = "{\n \"assertions\": []\n}";

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> stdin_text;
  std::string out;
  std::string err;
  int status;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::string ParseError(const std::string& message) {
  return "ruleshift: error: " + message + "\n";
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Help.
      {"bare", {}, std::nullopt, kHelp, "", 0},
      {"long_help", {"--help"}, std::nullopt, kHelp, "", 0},
      {"short_help", {"-h"}, std::nullopt, kHelp, "", 0},
      {"help_beats_enum", {"--help", "--identity-type=bad"}, std::nullopt, kHelp, "", 0},
      {"help_beats_exclusion", {"-i", "a.json", "--stdin", "-h"}, std::nullopt, kHelp, "", 0},
      {"help_beats_version", {"--version", "--help"}, std::nullopt, kHelp, "", 0},
      {"short_switch_tail", {"-hi", "a.json"}, std::nullopt, kHelp, "", 0},
      // Reading errors come before help.
      {"help_extra", {"--help", "extra"}, std::nullopt, kUsage, ParseError("unexpected argument extra"), 1},
      {"help_then_unknown_short",
       {"-hx"},
       std::nullopt,
       kUsage,
       ParseError("unknown flag -x, did you mean one of \"-h\", \"-i\", \"-o\"?"),
       1},
      // Typical mistakes.
      {"bogus", {"--bogus"}, std::nullopt, kUsage, ParseError("unknown flag --bogus"), 1},
      {"bogus_attached", {"--bogus=1"}, std::nullopt, kUsage, ParseError("unknown flag --bogus"), 1},
      {"inpt",
       {"--inpt", "a.json"},
       std::nullopt,
       kUsage,
       ParseError("unknown flag --inpt, did you mean \"--input\"?"),
       1},
      {"policy",
       {"--policy", "x"},
       std::nullopt,
       kUsage,
       ParseError("unknown flag --policy, did you mean one of \"--policy-name\", \"--policy-path\", "
                  "\"--policy-rule\"?"),
       1},
      {"short_x",
       {"-x"},
       std::nullopt,
       kUsage,
       ParseError("unknown flag -x, did you mean one of \"-h\", \"-i\", \"-o\"?"),
       1},
      {"short_xyz",
       {"-xyz"},
       std::nullopt,
       kUsage,
       ParseError("unknown flag -x, did you mean one of \"-h\", \"-i\", \"-o\"?"),
       1},
      {"positional", {"a.json"}, std::nullopt, kUsage, ParseError("unexpected argument a.json"), 1},
      {"empty_argument", {""}, std::nullopt, kUsage, ParseError("unexpected argument "), 1},
      {"lone_hyphen", {"-"}, std::nullopt, kUsage, ParseError("unexpected argument -"), 1},
      {"input_eol",
       {"--input"},
       std::nullopt,
       kUsage,
       ParseError("--input: expected string value but got \"EOL\" (<EOL>)"),
       1},
      {"short_input_eol",
       {"-i"},
       std::nullopt,
       kUsage,
       ParseError("--input: expected string value but got \"EOL\" (<EOL>)"),
       1},
      {"input_long_flag",
       {"--input", "--stdin"},
       std::nullopt,
       kUsage,
       ParseError("--input: expected string value but got \"--stdin\" (long flag); perhaps try "
                  "--input=\"--stdin\"?"),
       1},
      {"output_short_flag",
       {"-o", "-x"},
       std::nullopt,
       kUsage,
       ParseError("--output: expected string value but got \"-x\" (short flag); perhaps try --output=\"-x\"?"),
       1},
      {"stdin_maybe",
       {"--stdin=maybe"},
       std::nullopt,
       kUsage,
       ParseError("--stdin: bool value must be true, 1, yes, false, 0 or no but got \"maybe\""),
       1},
      {"stdin_lowered",
       {"--stdin=MayBe"},
       std::nullopt,
       kUsage,
       ParseError("--stdin: bool value must be true, 1, yes, false, 0 or no but got \"maybe\""),
       1},
      {"stdin_empty_value",
       {"--stdin="},
       std::nullopt,
       kUsage,
       ParseError("--stdin: bool value must be true, 1, yes, false, 0 or no but got \"\""),
       1},
      {"identity_case",
       {"--identity-type=JWT"},
       std::nullopt,
       kUsage,
       ParseError("--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"JWT\""),
       1},
      {"identity_empty",
       {"--identity-type="},
       std::nullopt,
       kUsage,
       ParseError("--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"\""),
       1},
      {"identity_quoted",
       {"--identity-type=a\"b\\\t"},
       std::nullopt,
       kUsage,
       ParseError("--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"a\\\"b\\\\\\t\""),
       1},
      {"exclusion",
       {"--stdin", "-i", "a.json"},
       std::nullopt,
       kUsage,
       ParseError("--input and --stdin can't be used together"),
       1},
      {"exclusion_switch_off",
       {"--stdin=false", "--input", "a.json"},
       std::nullopt,
       kUsage,
       ParseError("--input and --stdin can't be used together"),
       1},
      {"enum_before_exclusion",
       {"--identity-type=bad", "--input", "a.json", "--stdin"},
       std::nullopt,
       kUsage,
       ParseError("--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"bad\""),
       1},
      {"version_exclusion",
       {"--version", "--input", "a.json", "--stdin"},
       std::nullopt,
       kUsage,
       ParseError("--input and --stdin can't be used together"),
       1},
      {"separator_positional",
       {"--", "--input", "a.json"},
       std::nullopt,
       kUsage,
       ParseError("unexpected argument --input"),
       1},
      {"no_negation", {"--no-stdin"}, std::nullopt, kUsage, ParseError("unknown flag --no-stdin"), 1},
      // Quoted values show Unicode's printable characters as they are and
      // escape the rest: a format character, an unassigned code point.
      {"quoted_format_character",
       {"--input", "--x\xd8\x80\xc3\xa9"},
       std::nullopt,
       kUsage,
       ParseError("--input: expected string value but got \"--x\\u0600\xc3\xa9\" (long flag); perhaps try "
                  "--input=\"--x\\u0600\xc3\xa9\"?"),
       1},
      {"quoted_unassigned",
       {"--identity-type=\xcd\xb8"},
       std::nullopt,
       kUsage,
       ParseError("--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"\\u0378\""),
       1},
      {"case_sensitive",
       {"--Input"},
       std::nullopt,
       kUsage,
       ParseError("unknown flag --Input, did you mean \"--input\"?"),
       1},
      {"switch_no_separate_value",
       {"--stdin", "false"},
       std::nullopt,
       kUsage,
       ParseError("unexpected argument false"),
       1},
      // Values reach the command as typed.
      {"tail_is_value", {"-ih"}, std::nullopt, "", e2e::MissingInput("h"), 1},
      {"lone_hyphen_value", {"-i", "-"}, std::nullopt, "", e2e::MissingInput("-"), 1},
      {"short_equals", {"-i=a.json"}, std::nullopt, "", e2e::MissingInput("=a.json"), 1},
      {"long_equals", {"--input=a=b"}, std::nullopt, "", e2e::MissingInput("a=b"), 1},
      {"short_attached", {"-ia.json"}, std::nullopt, "", e2e::MissingInput("a.json"), 1},
      {"last_wins", {"-i", "a.json", "-i", "b.json"}, std::nullopt, "", e2e::MissingInput("b.json"), 1},
      {"separator_alone", {"--"}, std::nullopt, "", "invalid argument\n", 1},
      {"no_source", {"--output", "x.json"}, std::nullopt, "", "invalid argument\n", 1},
      {"stdin_yes", {"--stdin=Yes"}, "{}", kEmptyDocument, "", 0},
      {"stdin_zero", {"--stdin=0"}, "{}", "", "invalid argument\n", 1},
      {"output_attached_empty", {"--stdin", "--output="}, "{}", kEmptyDocument, "", 0},
      {"output_separate_empty", {"--stdin", "-o", ""}, "{}", kEmptyDocument, "", 0},
  };
  return cases;
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, StreamsAndStatus) {
  const Case& c = GetParam();
  e2e::TempDir dir;
  e2e::Outcome got = e2e::Run({c.args, c.stdin_text, dir.path(), ""});
  EXPECT_EQ(got.out, c.out);
  EXPECT_EQ(got.err, c.err);
  EXPECT_EQ(got.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

TEST(Version, PrintsTheLineWithoutTouchingFiles) {
  e2e::TempDir dir;
  e2e::Outcome got =
      e2e::Run({{"--version", "--input", "missing.json", "--output", "out.json"}, std::nullopt, dir.path(), ""});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  const std::regex line("0\\.0\\.0-dev undefined " + e2e::PlatformName() +
                        R"( \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)\]\n)");
  EXPECT_TRUE(std::regex_match(got.out, line)) << got.out;
  EXPECT_FALSE(e2e::Exists(dir.File("out.json")));
}

TEST(Version, DateInLocalTimeWithItsOffset) {
  if (e2e::kWebAssembly) {
    GTEST_SKIP() << "WASI has no time zones: the module tells the time in UTC";
  }
  struct Zone {
    std::string tz;
    std::string suffix;
  };
  for (const Zone& c : std::vector<Zone>{{"UTC0", "Z]\n"}, {"XYZ-2", "+02:00]\n"}, {"XYZ+5:30", "-05:30]\n"}}) {
    e2e::Outcome got = e2e::Run(e2e::Invocation::Shell("TZ=" + c.tz + " exec \"$0\" --version"));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out.ends_with(c.suffix)) << c.tz << ": " << got.out;
  }
}

// A version line that cannot be written is the command's failure.
TEST(Version, WriteFailureIsACommandFailure) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "Windows has no /dev/full";
  }
  e2e::TempDir dir;
  e2e::Outcome full = e2e::Run({{"--version"}, std::nullopt, dir.path(), "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "write /dev/stdout: no space left on device\n");
  if (e2e::kWebAssembly) {
    GTEST_SKIP() << e2e::kNodeReopensClosedStreams;
  }
  e2e::Outcome closed = e2e::Run(e2e::Invocation::Shell("exec \"$0\" --version >&-"));
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "write /dev/stdout: bad file descriptor\n");
}

TEST(Help, WriteFailureIsAParseError) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "Windows has no /dev/full";
  }
  e2e::TempDir dir;
  e2e::Outcome got = e2e::Run({{"--help"}, std::nullopt, dir.path(), "/dev/full"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err, ParseError("write /dev/stdout: no space left on device"));
}

}  // namespace
