// The row-by-row text against the encoder's rendering of the whole message
// tree: the same bytes, or the same failure, for every document and option.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_testing.h"
#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"
#include "protojson/protojson.h"
#include "protojson/protojson_testing.h"
#include "protojson/rows.h"
#include "ruleshift.pb.h"

namespace {

struct Options {
  std::string name = "policy-rebac";
  std::string path = "rebac.check";
  std::string rule = "allowed";
  std::string identity = "sub";
};

struct Rendered {
  bool ok;
  std::string text;  // the document, or the failure
};

// Both renderings of `document` under `options`.
std::pair<Rendered, Rendered> Both(const std::string& document, const Options& options) {
  cmd::ConvertCmd convert = cli::testing::Defaults(cmd::ConvertCmd::Flags());
  convert.PolicyName = options.name;
  convert.PolicyPath = options.path;
  convert.PolicyRule = options.rule;
  convert.IdentityType = options.identity;
  auto checks = cmd::testing::ChecksFromText(document);
  EXPECT_TRUE(checks.has_value()) << document;
  if (!checks) {
    return {};
  }
  procctx::Context ctx;
  auto decisions = convert.transform(ctx, std::move(*checks)).value();
  memory::Buffer whole;
  auto encoded = cmd::testing::RenderTree(cmd::testing::MessageTree(decisions), whole);
  memory::Buffer rows;
  auto rendered = cmd::testing::RenderRows(decisions, rows);
  // Handed on after every row: the same bytes in more pieces. Rendering
  // gives the rows' memory back, so they are decoded again.
  auto again = convert.transform(ctx, cmd::testing::ChecksFromText(document).value()).value();
  memory::Buffer pieces;
  auto piecewise = cmd::testing::RenderRows(again, pieces, 1);
  EXPECT_EQ(piecewise.has_value(), rendered.has_value());
  EXPECT_TRUE(pieces.view() == rows.view()) << "handed on after every row";
  // And each piece written on a worker while the next is rendered.
  auto third = convert.transform(ctx, cmd::testing::ChecksFromText(document).value()).value();
  memory::Buffer overlapped;
  auto written = cmd::testing::RenderRows(third, overlapped, 1, true);
  EXPECT_EQ(written.has_value(), rendered.has_value());
  EXPECT_TRUE(overlapped.view() == rows.view()) << "written while the next piece is rendered";
  return {Rendered{encoded.has_value(), encoded ? std::string(whole.view()) : encoded.error().message},
          Rendered{rendered.has_value(), rendered ? std::string(rows.view()) : rendered.error().message}};
}

const std::vector<std::pair<std::string, std::string>>& Documents() {
  static const std::vector<std::pair<std::string, std::string>> documents = {
      {"none", "{}"},
      {"one",
       R"({"assertions":[{"check":{"objectType":"doc","objectId":"d1","relation":"read","subjectId":"u1"},"expected":true}]})"},
      {"flags", R"({"assertions":[{"expected":true},{"expected":false},{"expected":false},{"expected":true},{}]})"},
      {"empty_texts", R"({"assertions":[{"check":{}},{"check":{"objectType":"","subjectId":""}}]})"},
      {"escapes",
       R"({"assertions":[{"check":{"subjectId":"<a&b>\"\\/\b\f\n\r\t\u0001\u001b\u007f\u2028\u2029é日本😀","relation":"\u0000"}}]})"},
      {"both_spellings_and_trace",
       R"({"assertions":[{"check":{"object_type":"t","object_id":"i","subject_type":"user","subject_id":"s","trace":true}}]})"},
      {"nulls_and_unknown", R"({"assertions":[{"check":{"objectType":"t","x":null},"expected":true},{"check":null}]})"},
  };
  return documents;
}

TEST(Render, RowsMatchTheWholeTreeForEveryOption) {
  const std::vector<std::pair<std::string, Options>> options = {
      {"defaults", {}},
      {"empty", {"", "", "", "none"}},
      {"escaped", {"<n&>", "a\"b\\c\n", "r\u2028\u00e9", "jwt"}},
      {"marker_like", {"@ruleshift-cell-0-0@", "@ruleshift-cell-1-3@\"", "@ruleshift-cell-", "manual"}},
      {"unknown_identity", {"n", "p", "r", "other"}},
  };
  for (const auto& [document_name, document] : Documents()) {
    for (const auto& [option_name, option] : options) {
      const auto [whole, rows] = Both(document, option);
      EXPECT_TRUE(whole.ok) << document_name << "/" << option_name << ": " << whole.text;
      EXPECT_EQ(rows.ok, whole.ok) << document_name << "/" << option_name;
      EXPECT_EQ(rows.text, whole.text) << document_name << "/" << option_name;
    }
  }
}

// Escaped texts decoded over their own escaped forms, short and long (up to
// past a MiB, around the quarter MiB that the lexer keeps of a buffer),
// alone, several in a row, long then short, among plain ones, in every
// column: the rows hold the cells of the message tree, and both are written
// alike.
TEST(Render, EscapedTextsOfEverySizeMatchTheMessageTree) {
  constexpr std::size_t kQuarter = std::size_t{1} << 18;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  // A JSON string literal whose decoded text is `size` bytes; an escaped one
  // starts with "\n".
  const auto literal = [](std::size_t size, bool escaped) {
    std::string text = "\"";
    if (escaped && size > 0) {
      text += "\\n";
      --size;
    }
    text.append(size, 'a');
    return text + "\"";
  };
  struct Cell {
    std::size_t size;
    bool escaped;
  };
  // Sequences of cells, laid out over the text columns in document order.
  const std::vector<std::pair<std::string, std::vector<Cell>>> sequences = {
      {"quarter_under", {{kQuarter - 1, true}, {1, true}}},
      {"quarter_at", {{kQuarter, true}, {1, true}}},
      {"quarter_over_then_short", {{kQuarter + 1, true}, {1, true}}},
      {"chunk_under_then_short", {{kChunk - 1, true}, {2, true}}},
      {"chunk_at_then_short", {{kChunk, true}, {1, true}}},
      {"chunk_over_then_short", {{kChunk + 1, true}, {1, true}}},
      {"short_long_short", {{3, true}, {kQuarter + 1, true}, {3, true}}},
      {"quarters_fill_a_chunk", {{kQuarter, true}, {kQuarter, true}, {kQuarter, true}, {kQuarter, true}, {1, true}}},
      {"under_quarters_cross_a_chunk",
       {{kQuarter - 1, true}, {kQuarter - 1, true}, {kQuarter - 1, true}, {kQuarter - 1, true}, {kQuarter - 1, true}}},
      {"long_runs",
       {{kChunk + 1, true}, {kQuarter + 1, true}, {kQuarter, true}, {kQuarter, true}, {kQuarter, true}, {2, true}}},
      {"plain_around_escaped", {{kQuarter + 1, false}, {1, true}, {kChunk, false}, {kQuarter - 1, true}, {0, true}}},
  };
  const std::array<std::string, 4> keys = {"objectType", "objectId", "relation", "subjectId"};
  for (const auto& [name, cells] : sequences) {
    // Each sequence starts once at every column, so every cell size meets
    // every column.
    for (std::size_t start = 0; start < keys.size(); ++start) {
      // Row r holds the cells that fall on it, column by column.
      std::vector<std::vector<std::pair<std::size_t, std::string>>> rows_of_cells(1);
      for (std::size_t i = 0, slot = start; i < cells.size(); ++i, ++slot) {
        if (slot > 0 && slot % keys.size() == 0) {
          rows_of_cells.emplace_back();
        }
        rows_of_cells.back().emplace_back(slot % keys.size(), literal(cells[i].size, cells[i].escaped));
      }
      std::string document = R"({"assertions":[)";
      for (std::size_t r = 0; r < rows_of_cells.size(); ++r) {
        document += r == 0 ? R"({"check":{)" : R"(},"expected":true},{"check":{)";
        for (std::size_t k = 0; k < rows_of_cells[r].size(); ++k) {
          const auto& [column, text] = rows_of_cells[r][k];
          document += (k == 0 ? "\"" : ",\"") + keys[column] + "\":" + text;
        }
      }
      document += "}}]}";
      const std::string label = name + "/column" + std::to_string(start);

      tolmar::ruleshift::api::CheckAssertions message;
      ASSERT_TRUE(protojson::Decode(document, message).has_value()) << label;
      auto rows = cmd::testing::ChecksFromText(document);
      ASSERT_TRUE(rows.has_value()) << label;
      EXPECT_TRUE(protojson::testing::SameCells(*rows, message, cmd::CheckShape())) << label;

      const auto [whole, by_rows] = Both(document, Options{});
      ASSERT_TRUE(whole.ok) << label << ": " << whole.text;
      EXPECT_TRUE(by_rows.ok) << label;
      EXPECT_TRUE(by_rows.text == whole.text) << label;
    }
  }
}

// A write that fails stops the rendering with its failure, the pieces before
// it written, whether or not pieces are written while the next is rendered.
TEST(Render, AFailedWriteStopsAlikeWhenOverlapped) {
  std::string document = R"({"assertions":[)";
  for (int i = 0; i < 50; ++i) {
    document += std::string(i == 0 ? "" : ",") + R"({"check":{"objectId":")" + std::to_string(i) + R"("}})";
  }
  document += "]}";
  for (int fail_at : {1, 2, 7, 49}) {
    std::string written[2];
    std::string failure[2];
    for (int overlap = 0; overlap < 2; ++overlap) {
      cmd::ConvertCmd convert = cli::testing::Defaults(cmd::ConvertCmd::Flags());
      procctx::Context ctx;
      auto decisions = convert.transform(ctx, cmd::testing::ChecksFromText(document).value()).value();
      int calls = 0;
      auto status = cmd::testing::RenderRows(
          decisions,
          [&](std::string_view text) -> failure::Status {
            if (++calls == fail_at) {
              return failure::Fail("no space left on device");
            }
            written[overlap] += text;
            return {};
          },
          1, overlap == 1);
      ASSERT_FALSE(status.has_value()) << fail_at;
      failure[overlap] = status.error().message;
    }
    EXPECT_EQ(failure[1], failure[0]) << fail_at;
    EXPECT_EQ(written[1], written[0]) << fail_at;
  }
}

// An option that is not UTF-8 fails the same way, naming the first such
// field in declaration order, and only when there is a decision to write.
TEST(Render, InvalidOptionsFailAlike) {
  const std::vector<std::pair<std::string, Options>> options = {
      {"name", {"\xff", "p", "r", "sub"}},         {"path", {"n", "\xc3", "r", "sub"}},
      {"rule", {"n", "p", "\xed\xa0\x80", "sub"}}, {"path_and_rule", {"n", "\xff", "\xff", "sub"}},
      {"all", {"\xff", "\xff", "\xff", "sub"}},
  };
  for (const auto& [document_name, document] : Documents()) {
    for (const auto& [option_name, option] : options) {
      const auto [whole, rows] = Both(document, option);
      EXPECT_EQ(whole.ok, document_name == "none") << document_name << "/" << option_name;
      EXPECT_EQ(rows.ok, whole.ok) << document_name << "/" << option_name;
      EXPECT_EQ(rows.text, whole.text) << document_name << "/" << option_name;
    }
  }
}

}  // namespace
