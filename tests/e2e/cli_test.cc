// The command line through the built binary: streams, texts and statuses.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "named_rows.h"

namespace {

// Found by gtest through argument-dependent lookup.
using named_rows::PrintTo;  // NOLINT(misc-unused-using-decls)

// Compared byte for byte, so a flag's text, default value or column that changes in the program
// has to change here too.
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
// A rejected command line prints the help followed by an empty line, while a help flag prints it
// without one. The rows depend on this difference.
const std::string kUsage = kHelp + "\n";
// What an input of "{}" converts to. No line feed ends it.
const std::string kEmptyDocument = "{\n \"assertions\": []\n}";

// One command line and everything that can be seen of its run. A stdin_text without a value is
// different from an empty one: it gives the program no input at all, where an empty text is an
// input that ends at once.
struct Case {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> stdin_text;
  std::string out;
  std::string err;
  int status;
};

// Errors found while reading the command line carry this prefix. Failures of the command itself do
// not, as the "invalid argument" rows show.
std::string ParseError(const std::string& message) {
  return "ruleshift: error: " + message + "\n";
}

// A command line that the parser rejects: the usage on standard output, the
// error after it, status 1.
Case Rejected(std::string name, std::vector<std::string> args, const std::string& message) {
  return {std::move(name), std::move(args), std::nullopt, kUsage, ParseError(message), 1};
}

// The rows pin down which error wins when several apply. Unknown flags and stray arguments come
// before help, so "--help extra" is rejected. Help comes before the checks on values, so "--help
// --identity-type=bad" prints the help. A bad identity type is reported before the clash of
// --input and --stdin, and that clash is reported even when --version is given. Giving
// --stdin=false still counts as using the flag for the clash.
const std::vector<Case>& Cases() {
  // Several rows turn on where a value begins. After a short flag the rest of the argument is the
  // value, so "-ih" looks for a file named "h" and "-i=a.json" for "=a.json"; a long flag splits
  // at its first equals sign, so "--input=a=b" gives "a=b". A switch takes a value only when
  // attached, which leaves "false" in "--stdin false" as a stray argument. Switch values are
  // lowered before they are compared, so "Yes" is accepted and "MayBe" is reported as "maybe".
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
      Rejected("help_extra", {"--help", "extra"}, "unexpected argument extra"),
      Rejected("help_then_unknown_short", {"-hx"}, "unknown flag -x, did you mean one of \"-h\", \"-i\", \"-o\"?"),
      // Typical mistakes.
      Rejected("bogus", {"--bogus"}, "unknown flag --bogus"),
      Rejected("bogus_attached", {"--bogus=1"}, "unknown flag --bogus"),
      Rejected("inpt", {"--inpt", "a.json"}, "unknown flag --inpt, did you mean \"--input\"?"),
      Rejected("policy", {"--policy", "x"},
               "unknown flag --policy, did you mean one of \"--policy-name\", \"--policy-path\", "
               "\"--policy-rule\"?"),
      Rejected("short_x", {"-x"}, "unknown flag -x, did you mean one of \"-h\", \"-i\", \"-o\"?"),
      Rejected("short_xyz", {"-xyz"}, "unknown flag -x, did you mean one of \"-h\", \"-i\", \"-o\"?"),
      Rejected("positional", {"a.json"}, "unexpected argument a.json"),
      Rejected("empty_argument", {""}, "unexpected argument "),
      Rejected("lone_hyphen", {"-"}, "unexpected argument -"),
      Rejected("input_eol", {"--input"}, "--input: expected string value but got \"EOL\" (<EOL>)"),
      Rejected("short_input_eol", {"-i"}, "--input: expected string value but got \"EOL\" (<EOL>)"),
      Rejected("input_long_flag", {"--input", "--stdin"},
               "--input: expected string value but got \"--stdin\" (long flag); perhaps try "
               "--input=\"--stdin\"?"),
      Rejected("output_short_flag", {"-o", "-x"},
               "--output: expected string value but got \"-x\" (short flag); perhaps try --output=\"-x\"?"),
      Rejected("stdin_maybe", {"--stdin=maybe"},
               "--stdin: bool value must be true, 1, yes, false, 0 or no but got \"maybe\""),
      Rejected("stdin_lowered", {"--stdin=MayBe"},
               "--stdin: bool value must be true, 1, yes, false, 0 or no but got \"maybe\""),
      Rejected("stdin_empty_value", {"--stdin="},
               "--stdin: bool value must be true, 1, yes, false, 0 or no but got \"\""),
      Rejected("identity_case", {"--identity-type=JWT"},
               "--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"JWT\""),
      Rejected("identity_empty", {"--identity-type="},
               "--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"\""),
      Rejected("identity_quoted", {"--identity-type=a\"b\\\t"},
               "--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"a\\\"b\\\\\\t\""),
      Rejected("exclusion", {"--stdin", "-i", "a.json"}, "--input and --stdin can't be used together"),
      Rejected("exclusion_switch_off", {"--stdin=false", "--input", "a.json"},
               "--input and --stdin can't be used together"),
      Rejected("enum_before_exclusion", {"--identity-type=bad", "--input", "a.json", "--stdin"},
               "--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"bad\""),
      Rejected("version_exclusion", {"--version", "--input", "a.json", "--stdin"},
               "--input and --stdin can't be used together"),
      Rejected("separator_positional", {"--", "--input", "a.json"}, "unexpected argument --input"),
      Rejected("no_negation", {"--no-stdin"}, "unknown flag --no-stdin"),
      // Quoted values show Unicode's printable characters as they are and
      // escape the rest: a format character, an unassigned code point.
      Rejected("quoted_format_character", {"--input", "--x\xd8\x80\xc3\xa9"},
               "--input: expected string value but got \"--x\\u0600\xc3\xa9\" (long flag); perhaps try "
               "--input=\"--x\\u0600\xc3\xa9\"?"),
      Rejected("quoted_unassigned", {"--identity-type=\xcd\xb8"},
               "--identity-type must be one of \"sub\",\"jwt\",\"manual\",\"none\" but got \"\\u0378\""),
      Rejected("case_sensitive", {"--Input"}, "unknown flag --Input, did you mean \"--input\"?"),
      Rejected("switch_no_separate_value", {"--stdin", "false"}, "unexpected argument false"),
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
  // The new folder is empty, so names such as a.json are missing for certain and the rows that
  // expect a missing input do not depend on where the tests run.
  e2e::TempDir dir;
  // The empty last member leaves standard output captured instead of sending it to a path.
  e2e::Outcome got = e2e::Run({c.args, c.stdin_text, dir.path(), ""});
  EXPECT_EQ(got.out, c.out);
  EXPECT_EQ(got.err, c.err);
  EXPECT_EQ(got.status, c.status);
}

// gtest requires the names that the generator yields to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::ValuesIn(Cases()), named_rows::RowName);

TEST(Version, PrintsTheLineWithoutTouchingFiles) {
  e2e::TempDir dir;
  e2e::Outcome got =
      e2e::Run({{"--version", "--input", "missing.json", "--output", "out.json"}, std::nullopt, dir.path(), ""});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
  // Expects the defaults of a build that stamps nothing. The date is then the time of the run, so
  // its form is all that can be compared: "Z", or a sign with two digits each for hours and
  // minutes.
  const std::regex line("0\\.0\\.0-dev undefined " + e2e::PlatformName() +
                        R"( \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)\]\n)");
  // regex_match has to cover the whole output, so extra text before or after the line fails as
  // well.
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
  // In a TZ value the offset counts westward from UTC, opposite to the printed sign: "XYZ-2" is
  // two hours ahead and prints +02:00, and "XYZ+5:30" is behind and prints -05:30. An offset of
  // zero prints "Z" rather than +00:00. Values of this form name their offset themselves and need
  // no time zone database.
  for (const Zone& c : std::vector<Zone>{{"UTC0", "Z]\n"}, {"XYZ-2", "+02:00]\n"}, {"XYZ+5:30", "-05:30]\n"}}) {
    // TZ is set for this one command, and exec puts the program in the shell's place, so the
    // status and output are its own.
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
  // The last member sends standard output to /dev/full, a device on which writes fail for lack of
  // space.
  e2e::Outcome full = e2e::Run({{"--version"}, std::nullopt, dir.path(), "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "write /dev/stdout: no space left on device\n");
  // The skip stands after the first half, so the full device has been tested before this point is
  // reached.
  if (e2e::kThroughNode) {
    GTEST_SKIP() << e2e::kNodeReopensClosedStreams;
  }
  // ">&-" closes descriptor 1 before the program starts, so its write meets a bad descriptor
  // rather than a full device.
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
  // The same failed write carries the parser's prefix here and none for --version, so the two must
  // stay on separate error paths.
  EXPECT_EQ(got.err, ParseError("write /dev/stdout: no space left on device"));
}

}  // namespace
