// The row-by-row text against the encoder's rendering of the whole message
// tree: the same bytes, or the same failure, for every document and option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <google/protobuf/struct.pb.h>

#include "cli/cli.h"
#include "cmd/convert.h"
#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"
#include "protojson/protojson.h"
#include "protojson/rows.h"
#include "tolmar/directory/common/v3/common.pb.h"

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
  cmd::ConvertCmd convert;
  cli::ApplyDefaults(convert.Flags());
  convert.PolicyName = options.name;
  convert.PolicyPath = options.path;
  convert.PolicyRule = options.rule;
  convert.IdentityType = options.identity;
  memory::Buffer input;
  input.Append(document);
  auto checks = protojson::DecodeRows(std::move(input), cmd::CheckShape());
  EXPECT_TRUE(checks.has_value()) << document;
  if (!checks) {
    return {};
  }
  procctx::Context ctx;
  auto decisions = convert.transform(ctx, std::move(*checks)).value();
  memory::Buffer whole;
  auto encoded = cmd::RenderMessage(decisions.Message(), whole);
  memory::Buffer rows;
  auto rendered = cmd::Render(decisions, rows);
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
      {"fallback", R"({"assertions":[{"check":{"objectType":"t","x":null},"expected":true},{"check":null}]})"},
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

// The encoder writes what decision documents hold (texts, truth values,
// enumerations, messages, lists, Struct and its string, bool, list and struct
// values) and refuses the kinds they never hold.
TEST(Encode, WritesWhatDocumentsHoldAndRefusesTheRest) {
  const auto encode = [](const google::protobuf::Message& message) {
    memory::Buffer out;
    jsonwrite::Writer writer(out, " ");
    auto encoded = protojson::Encode(message, writer);
    return encoded ? std::string(out.view()) : encoded.error().message;
  };
  google::protobuf::Struct s;
  auto& fields = *s.mutable_fields();
  fields["b"].mutable_struct_value();
  auto* list = fields["a"].mutable_list_value();
  list->add_values()->set_bool_value(true);
  list->add_values()->set_string_value("x");
  EXPECT_EQ(encode(s), "{\n \"a\": [\n  true,\n  \"x\"\n ],\n \"b\": {}\n}");

  const std::string prefix = "proto:\u00a0";
  EXPECT_EQ(encode(tolmar::directory::common::v3::PaginationRequest()),
            prefix +
                "field tolmar.directory.common.v3.PaginationRequest.size of kind int32 is not supported by "
                "this encoder");
  google::protobuf::Value number;
  number.set_number_value(1);
  EXPECT_EQ(encode(number), prefix + "google.protobuf.Value: null and number values are not supported by this encoder");
  google::protobuf::Value unset;
  EXPECT_EQ(encode(unset), prefix + "google.protobuf.Value: none of the oneof fields is set");
}

}  // namespace
