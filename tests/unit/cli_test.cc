// Pieces of the command-line layer that the end-to-end table does not reach:
// name derivation, distances, layout of long texts, multi-line errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "version/version.h"

namespace {

TEST(Cli, KebabCase) {
  struct Case {
    std::string field;
    std::string name;
  };
  for (const Case& c : std::vector<Case>{{"Input", "input"},
                                         {"PolicyName", "policy-name"},
                                         {"IdentityType", "identity-type"},
                                         {"StdIn", "std-in"},
                                         {"HTTPServer", "http-server"}}) {
    EXPECT_EQ(cli::KebabCase(c.field), c.name) << c.field;
  }
}

TEST(Cli, EditDistance) {
  EXPECT_EQ(cli::EditDistance("--inpt", "--input"), 1U);
  EXPECT_EQ(cli::EditDistance("-x", "-h"), 1U);
  EXPECT_EQ(cli::EditDistance("--Input", "--input"), 1U);
  EXPECT_EQ(cli::EditDistance("", "abc"), 3U);
  EXPECT_EQ(cli::EditDistance("ää", "aa"), 2U);  // characters, not bytes
  EXPECT_EQ(cli::EditDistance("--no-stdin", "--stdin"), 3U);
}

TEST(Cli, LongHelpTextsWrapAndNoShortFormsMeansNoPadding) {
  std::string value;
  bool flag = false;
  cli::App app{"tool",
               "",
               {cli::Flag::Text("Name", &value).Help(std::string(30, 'a') + " " + std::string(30, 'b')),
                cli::Flag::Switch("Quiet", &flag).Help("quiet")}};
  // The help flag has a short form, so rows without one are padded.
  EXPECT_EQ(cli::HelpText(app),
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

TEST(Cli, MultiLineMessagesAreIndented) {
  std::string value;
  cli::App app{"tool", "", {cli::Flag::Text("Mode", &value).Enum({"a\nb"})}};
  std::string out;
  std::string err;
  auto to = [](std::string& s) {
    return [&s](std::string_view text) -> failure::Status {
      s += text;
      return {};
    };
  };
  std::optional<int> ended = cli::Parse(app, {"--mode=x"}, to(out), to(err));
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, 1);
  EXPECT_EQ(err, "tool: error: --mode must be one of \"a\\nb\" but got \"x\"\n");
  ended = cli::Parse(app, {"--mode", "a\nb", "x\ny"}, to(out), to(err = ""));
  EXPECT_EQ(err, "tool: error: unexpected argument x\n             y\n");
}

TEST(Cli, DefaultsAreResetBeforeValues) {
  std::string value = "stale";
  bool on = true;
  cli::App app{"tool", "", {cli::Flag::Text("Name", &value).Default("d"), cli::Flag::Switch("On", &on)}};
  auto sink = [](std::string_view) -> failure::Status { return {}; };
  EXPECT_FALSE(cli::Parse(app, {}, sink, sink).has_value());
  EXPECT_EQ(value, "d");
  EXPECT_FALSE(on);
  EXPECT_FALSE(cli::Parse(app, {"--name", "x", "--on", "--on=no", "--name=y"}, sink, sink).has_value());
  EXPECT_EQ(value, "y");
  EXPECT_FALSE(on);
}

TEST(Version, LineAndStableDefaults) {
  version::Info first = version::GetInfo();
  version::Info second = version::GetInfo();
  EXPECT_EQ(first.date, second.date);
  EXPECT_EQ(first.version, "0.0.0-dev");
  EXPECT_EQ(first.commit, "undefined");
  version::Info stamped{"0.1.0", "2024-01-02T03:04:05Z", "0a1b2c3"};
  EXPECT_EQ(stamped.String(), std::string("0.1.0 0a1b2c3 ") + RULESHIFT_PLATFORM_NAME + " [2024-01-02T03:04:05Z]");
}

}  // namespace
