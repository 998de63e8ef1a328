// Pieces of the command-line layer that the end-to-end table does not reach:
// name derivation, suggestions by characters, layout of long texts,
// multi-line errors, the record it fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_testing.h"
#include "version/version.h"

namespace {

// A record of the kind the command line fills.
struct Options {
  // Flags are bound to these fields by member pointer: Text flags to the strings, Switch flags to
  // the truth values.
  std::string Name;
  std::string Mode;
  bool On = false;
  bool Quiet = false;
};
using Flag = cli::Flag<Options>;

using cli::testing::To;

TEST(Cli, LongNamesComeFromFieldNames) {
  struct Case {
    std::string field;
    std::string name;
  };
  // A run of capitals stays one word up to the capital that starts the next: HTTPServer splits
  // before "Server", while StdIn splits before "In".
  for (const Case& c : std::vector<Case>{{"Input", "input"},
                                         {"PolicyName", "policy-name"},
                                         {"IdentityType", "identity-type"},
                                         {"StdIn", "std-in"},
                                         {"HTTPServer", "http-server"}}) {
    EXPECT_EQ(cli::FlagInfo::Text(c.field).long_name, c.name) << c.field;
  }
}

// Suggestions are offered within two edits, counted in characters, or by
// prefix.
TEST(Cli, SuggestionsCountCharactersNotBytes) {
  const std::vector<Flag> flags = {Flag::Text("Name", &Options::Name).Name("\u00e4\u00e4")};
  const cli::App app = cli::AppOf("tool", "", flags);
  struct Case {
    std::string typed;
    std::string error;
  };
  // From "--aa" the flag is two replaced characters away, though more than two bytes differ.
  // "--aaa" needs a third edit and gets no suggestion. "--ä" is one character short of the flag,
  // and two edits from "-h": one dash dropped, one letter replaced.
  for (const Case& c : std::vector<Case>{
           {"--aa", "tool: error: unknown flag --aa, did you mean \"--\u00e4\u00e4\"?\n"},
           {"--aaa", "tool: error: unknown flag --aaa\n"},
           {"--\u00e4", "tool: error: unknown flag --\u00e4, did you mean one of \"-h\", \"--\u00e4\u00e4\"?\n"},
       }) {
    std::string out;
    std::string err;
    EXPECT_EQ(cli::Parse(app, flags, {c.typed}, To(out), To(err)).error(), cli::Ended::kParseError);
    EXPECT_EQ(err, c.error) << c.typed;
  }
}

TEST(Cli, LongHelpTextsWrapAndNoShortFormsMeansNoPadding) {
  // Help texts start after 23 columns, so the two words and their blank would need 23 + 61 = 84.
  // The second word moves to a line of its own, under the first.
  const std::vector<Flag> flags = {
      Flag::Text("Name", &Options::Name).Help(std::string(30, 'a') + " " + std::string(30, 'b')),
      Flag::Switch("Quiet", &Options::Quiet).Help("quiet")};
  // The help flag has a short form, so rows without one are padded.
  EXPECT_EQ(cli::HelpText(cli::AppOf("tool", "", flags)),
            "Usage: tool [flags]\n"
            "\n"
            "Flags:\n"
            "  -h, --help           Show context-sensitive help.\n"
            "      --name=STRING    " +
                std::string(30, 'a') +
                "\n"
                "                       " +
                std::string(30, 'b') +
                "\n"
                "      --quiet          quiet\n");
}

// Two ways for a line feed to reach a message. An allowed value is quoted, so its line feed shows
// as an escape and the message stays on one line. An unexpected argument appears as typed, and its
// second line is indented by 13 blanks, the width of "tool: error: ".
TEST(Cli, MultiLineMessagesAreIndented) {
  const std::vector<Flag> flags = {Flag::Text("Mode", &Options::Mode).Enum({"a\nb"})};
  const cli::App app = cli::AppOf("tool", "", flags);
  std::string out;
  std::string err;
  auto parsed = cli::Parse(app, flags, {"--mode=x"}, To(out), To(err));
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), cli::Ended::kParseError);
  EXPECT_EQ(err, "tool: error: --mode must be one of \"a\\nb\" but got \"x\"\n");
  err.clear();
  parsed = cli::Parse(app, flags, {"--mode", "a\nb", "x\ny"}, To(out), To(err));
  EXPECT_EQ(err, "tool: error: unexpected argument x\n             y\n");
}

TEST(Cli, DefaultsThenValuesFillANewRecord) {
  const std::vector<Flag> flags = {Flag::Text("Name", &Options::Name).Default("d"), Flag::Switch("On", &Options::On)};
  const cli::App app = cli::AppOf("tool", "", flags);
  std::string sink;
  auto parsed = cli::Parse(app, flags, {}, To(sink), To(sink));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->Name, "d");
  EXPECT_FALSE(parsed->On);
  // The last occurrence of a repeated flag wins: "--on=no" undoes "--on", and "y" replaces "x".
  parsed = cli::Parse(app, flags, {"--name", "x", "--on", "--on=no", "--name=y"}, To(sink), To(sink));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->Name, "y");
  EXPECT_FALSE(parsed->On);
  EXPECT_EQ(cli::testing::Defaults(flags).Name, "d");
  parsed = cli::Parse(app, flags, {"-h"}, To(sink), To(sink));
  EXPECT_EQ(parsed.error(), cli::Ended::kHelp);
  // One string takes both the output and the errors of all three parses, and at the end it must
  // hold the help text and nothing else.
  EXPECT_EQ(sink, cli::HelpText(app));
}

// Without a stamp, version and commit have fixed placeholder values, and two calls must agree on
// the date.
TEST(Version, LineAndStableDefaults) {
  version::Info first = version::GetInfo();
  version::Info second = version::GetInfo();
  EXPECT_EQ(first.date, second.date);
  EXPECT_EQ(first.version, "0.0.0-dev");
  EXPECT_EQ(first.commit, "undefined");
  // The members are given as version, date, commit, but the line shows the commit second and the
  // date last, in brackets, after the platform.
  version::Info stamped{"0.1.0", "2024-01-02T03:04:05Z", "0a1b2c3"};
  EXPECT_EQ(stamped.String(), std::string("0.1.0 0a1b2c3 ") + RULESHIFT_PLATFORM_NAME + " [2024-01-02T03:04:05Z]");
}

}  // namespace
