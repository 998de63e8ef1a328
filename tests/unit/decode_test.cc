// The input decoder: acceptance rules and every failure text, as a table.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <google/protobuf/util/json_util.h>

#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "memory/memory.h"
#include "named_rows.h"
#include "protojson/failure_prefix.h"
#include "protojson/protojson.h"
#include "protojson/protojson_testing.h"
#include "protojson/rows.h"
#include "ruleshift.pb.h"
#include "threads/threads.h"

namespace {

// Found by gtest through argument-dependent lookup.
using named_rows::PrintTo;  // NOLINT(misc-unused-using-decls)

using tolmar::ruleshift::api::CheckAssertions;

// The tables leave this common beginning out of their rows, and the test puts it back before
// comparing. It is a std::string so that a row's body can be joined to it with a plus sign.
const std::string kPrefix(protojson::testing::kFailurePrefix);

// One document the decoder must refuse. The name is the test's name and also the key under which
// Deliberate() looks a row up, so it has to be unique across this table and the accepted one. The
// input is a std::string because a document may hold a zero byte, as "zero_byte" does with an
// explicit length of 3.
struct Rejected {
  std::string name;
  std::string input;
  std::string body;  // the failure text after "proto:" and the no-break space
};

// Puts `depth` openings before as many closings, with nothing in the middle: Nested(2, "[", "]")
// is "[[]]". With an opening that ends in a colon, the innermost object has a name and no value,
// so the text is not valid JSON. The "depth_check" row is built that way, and its expected text
// shows that the depth limit must be met before the malformed middle is reached.
std::string Nested(int depth, const std::string& open, const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) {
    s += open;
  }
  for (int i = 0; i < depth; ++i) {
    s += close;
  }
  return s;
}

// The table is shared: the test below expects the exact texts, the rows tests compare two decoders
// on it, the stretches tests compare split and unsplit reading, and the differential test compares
// with protobuf's parser. A new row therefore runs in all of them, and needs an entry in
// Deliberate() if protobuf's parser judges it differently.
const std::vector<Rejected>& RejectedCases() {
  // Lines and columns count from 1, and columns count characters, not bytes: in
  // "column_counts_characters" the question mark is the 10th character but the 12th byte. A fault
  // inside a string is reported at its opening quote, so "raw_bell" gives column 2 although the
  // control byte stands later. A run of invalid characters is quoted up to 32 of them, as
  // "long_run" shows with 40 written. Input that stops too early has no position at all, just
  // "unexpected EOF".
  static const std::vector<Rejected> cases = {
      {"empty", "", "syntax error (line 1:1): unexpected token "},
      {"blank_lines", "\n\n", "syntax error (line 3:1): unexpected token "},
      {"top_array", "[]", "syntax error (line 1:1): unexpected token ["},
      {"top_null", "null", "syntax error (line 1:1): unexpected token null"},
      {"top_number", " 1", "syntax error (line 1:2): unexpected token 1"},
      {"top_string", "\"a\"", "syntax error (line 1:1): unexpected token \"a\""},
      {"null_element", R"({"assertions": [null]})", "syntax error (line 1:17): unexpected token null"},
      {"check_array", R"({"assertions":[{"check":[]}]})", "syntax error (line 1:25): unexpected token ["},
      {"assertions_object", R"({"assertions":{}})", "syntax error (line 1:15): unexpected token {"},
      {"second_document", "{} {}", "syntax error (line 1:4): unexpected token {"},
      {"trailing_text", "{}x", "syntax error (line 1:3): invalid value x"},
      {"trailing_close", "{}]", "syntax error (line 1:3): unexpected token ]"},
      {"trailing_comma_top", "{},", "syntax error (line 1:3): unexpected token ,"},
      {"unknown_bad_value", R"({"x":[1,]})", "syntax error (line 1:9): unexpected token ]"},
      {"member_trailing_comma", R"({"assertions":[{}],})", "syntax error (line 1:20): unexpected token }"},
      {"missing_comma", R"({"a":1 "b":2})", "syntax error (line 1:8): unexpected token \"b\""},
      {"double_comma", R"({"a":1,,"b":2})", "syntax error (line 1:8): unexpected token ,"},
      {"array_leading_comma", R"({"a":[,1]})", "syntax error (line 1:7): unexpected token ,"},
      {"mismatched_close", R"({"a":[1}})", "syntax error (line 1:8): unexpected token }"},
      {"number_key", R"({1:2})", "syntax error (line 1:2): unexpected token 1"},
      {"misplaced_colon", R"({"a":1:})", "syntax error (line 1:7): invalid value :"},
      {"missing_colon", R"({"éé" 1})",
       "syntax error (line 1:7): unexpected character 1, missing \":\" after field name"},
      {"missing_colon_high_byte", "{\"a\"\xff}",
       "syntax error (line 1:5): unexpected character \u00ff, missing \":\" after field name"},
      {"key_without_value_close", R"({"a"})",
       "syntax error (line 1:5): unexpected character }, missing \":\" after field name"},
      {"value_after_name_close", R"({"a":})", "syntax error (line 1:6): unexpected token }"},
      {"byte_order_mark", "\xEF\xBB\xBF{}", "syntax error (line 1:1): invalid value \xEF\xBB\xBF"},
      {"no_break_space", "\xC2\xA0{}", "syntax error (line 1:1): invalid value \xC2\xA0"},
      {"zero_byte", std::string("{\0}", 3), "syntax error (line 1:2): invalid value " + std::string(1, '\0')},
      {"invalid_byte", "{\xff}", "syntax error (line 1:2): invalid value \xff"},
      {"truncated_word", "tru", "syntax error (line 1:1): invalid value tru"},
      {"word_run", R"({"x":truex})", "syntax error (line 1:6): invalid value truex"},
      {"long_run", "{\"x\":" + std::string(40, 'y') + "}",
       "syntax error (line 1:6): invalid value " + std::string(32, 'y')},
      {"lone_minus", R"({"x":-})", "syntax error (line 1:6): invalid value -"},
      {"leading_zero", R"({"x":01})", "syntax error (line 1:6): invalid value 01"},
      {"fraction_without_digits", R"({"x":1.})", "syntax error (line 1:6): invalid value 1."},
      {"point_without_integer", R"({"x":-.5})", "syntax error (line 1:6): invalid value -.5"},
      {"exponent_without_digits", R"({"x":1e})", "syntax error (line 1:6): invalid value 1e"},
      {"exponent_sign_without_digits", R"({"x":0E+})", "syntax error (line 1:6): invalid value 0E+"},
      {"fraction_exponent_without_digits", R"({"x":0.3e})", "syntax error (line 1:6): invalid value 0.3e"},
      {"fraction_exponent_sign_only", R"({"x":1.0e-,"y":2})", "syntax error (line 1:6): invalid value 1.0e-"},
      {"exponent_without_digits_in_array", R"({"y":[2E]})", "syntax error (line 1:7): invalid value 2E"},
      {"exponent_then_comma", R"({"y":[3e,4]})", "syntax error (line 1:7): invalid value 3e"},
      {"exponent_at_end", "1e", "syntax error (line 1:1): invalid value 1e"},
      {"exponent_sign_at_end", R"({"x":1e-)", "syntax error (line 1:6): invalid value 1e-"},
      {"exponent_then_non_ascii", "{\"x\":1e\xE5}", "syntax error (line 1:6): invalid value 1e"},
      {"exponent_then_letter", R"({"x":1e5x})", "syntax error (line 1:6): invalid value 1e5x"},
      {"column_after_line_feed", "{\n  \"x\": ?}", "syntax error (line 2:8): invalid value ?"},
      {"column_counts_characters", "{\"ää\":1, ?}", "syntax error (line 1:10): invalid value ?"},
      {"raw_tab", "{\"assertions\":[{\"check\":{\"subject_id\":\"a\tb\"}}]}",
       "syntax error (line 1:39): invalid character '\\t' in string"},
      {"raw_control", "{\"a\x01\":1}", "syntax error (line 1:2): invalid character '\\x01' in string"},
      {"raw_bell", "{\"a\x07\":1}", "syntax error (line 1:2): invalid character '\\a' in string"},
      {"invalid_utf8", "{\"a\xff\":1}", "syntax error (line 1:2): invalid UTF-8 in string"},
      {"surrogate_bytes", "{\"\xED\xA0\x80\":1}", "syntax error (line 1:2): invalid UTF-8 in string"},
      {"unknown_escape", R"({"a\x":1})", R"(syntax error (line 1:2): invalid escape code "\\x" in string)"},
      {"bad_hex", R"({"\u12G4":1})", R"(syntax error (line 1:2): invalid escape code "\\u12G4" in string)"},
      {"short_hex", R"({"\u12"}   )", R"(syntax error (line 1:2): invalid escape code "\\u12\"}" in string)"},
      {"lone_high_surrogate", R"({"\ud800abcdef":1})",
       R"(syntax error (line 1:2): invalid escape code "abcdef" in string)"},
      {"low_then_low", R"({"\udc00\udc00":1})", R"(syntax error (line 1:2): invalid escape code "\\udc00" in string)"},
      // Quoted escapes show exactly Unicode's printable characters as they are.
      {"escape_code_letter",
       "{\"a\":\"\\u\xc3\xa9"
       "aa\"}",
       "syntax error (line 1:6): invalid escape code \"\\\\u\xc3\xa9"
       "aa\" in string"},
      {"escape_code_unassigned",
       "{\"a\":\"\\u\xcd\xb8"
       "aa\"}",
       R"(syntax error (line 1:6): invalid escape code "\\u\u0378aa" in string)"},
      {"escape_code_format",
       "{\"a\":\"\\u\xd8\x80"
       "aa\"}",
       R"(syntax error (line 1:6): invalid escape code "\\u\u0600aa" in string)"},
      {"high_then_high", R"({"\ud800\ud800":1})",
       R"(syntax error (line 1:2): invalid escape code "\\ud800" in string)"},
      {"eof_open_object", "{", "unexpected EOF"},
      {"eof_open_array", R"({"assertions":[)", "unexpected EOF"},
      {"eof_in_string", R"({"assertions)", "unexpected EOF"},
      {"eof_after_key", R"({"a")", "unexpected EOF"},
      {"eof_after_colon", R"({"a":)", "unexpected EOF"},
      {"eof_after_backslash", "{\"a\\", "unexpected EOF"},
      {"eof_in_unicode_escape", R"({"\u00)", "unexpected EOF"},
      {"eof_after_high_surrogate", R"({"\ud800"})", "unexpected EOF"},
      {"duplicate_both_keys", R"({"assertions":[{"check":{"objectType":"a","object_type":"b"}}]})",
       R"((line 1:43): duplicate field "object_type")"},
      {"duplicate_after_null", R"({"assertions":[{"expected":null,"expected":true}]})",
       R"((line 1:33): duplicate field "expected")"},
      {"duplicate_list", R"({"assertions":[],"assertions":[]})", R"((line 1:18): duplicate field "assertions")"},
      // A key the walk expects, as an earlier element gave it, is read and
      // checked as any other.
      {"duplicate_expected_key",
       R"({"assertions":[{"check":{"object_type":"a"}},{"check":{"object_type":"b","object_type":"c"}}]})",
       R"((line 1:74): duplicate field "object_type")"},
      {"eof_in_expected_key", R"({"assertions":[{"check":{"object_type":"a"}},{"check":{"object_ty)", "unexpected EOF"},
      {"expected_key_without_colon", R"({"assertions":[{"check":{"object_type":"a"}},{"check":{"object_type" "b"}}]})",
       R"(syntax error (line 1:70): unexpected character ", missing ":" after field name)"},
      {"bool_from_string", R"({"assertions":[{"expected":"true"}]})",
       R"((line 1:28): invalid value for bool type: "true")"},
      {"string_from_number", R"({"assertions":[{"check":{"subjectId":42}}]})",
       "(line 1:38): invalid value for string type: 42"},
      {"string_from_object", R"({"assertions":[{"check":{"relation":{}}}]})",
       "(line 1:37): invalid value for string type: {"},
      {"bool_from_array", R"({"assertions":[{"check":{"trace":[true]}}]})",
       "(line 1:34): invalid value for bool type: ["},
      {"extension_key", R"({"[google.api.field_behavior]":1})",
       "(line 1:2): message tolmar.ruleshift.api.CheckAssertions cannot be extended by google.api.field_behavior"},
      {"extension_key_in_check", R"({"assertions":[{"check":{"[buf.validate.field]":1}}]})",
       "(line 1:26): message tolmar.directory.reader.v3.CheckRequest cannot be extended by buf.validate.field"},
      {"message_key", R"({"[google.protobuf.Struct]":1})",
       R"((line 1:2): unable to resolve "[google.protobuf.Struct]": found wrong type: got message, want extension)"},
      {"enum_key", R"({"[tolmar.authorizer.v2.api.IdentityType]":1})",
       R"((line 1:2): unable to resolve "[tolmar.authorizer.v2.api.IdentityType]": found wrong type: got enum, want extension)"},
      // Escaped texts of cells are decoded over their escaped forms; later
      // positions still count them as written.
      {"after_escaped_cells",
       R"({"assertions":[{"check":{"object_id":"a\nb","subject_id":"\u00e9\ud83d\ude00\t"}},{"check":{"relation":"\"\u00e9"}} x]})",
       "syntax error (line 1:117): invalid value x"},
      {"lines_after_escaped_cells",
       "{\"assertions\":[{\"check\":{\"object_id\":\"\\n\\n\"}},\n{\"check\":{\"subject_id\":\"\\u00e9\u00e9\"},\"x\":"
       "tru}]}",
       "syntax error (line 2:39): invalid value tru"},
      {"depth_top", "{\"x\":" + Nested(10000, "[", "]") + "}", "exceeded max recursion depth"},
      {"depth_assertion", "{\"assertions\":[{\"x\":" + Nested(9999, "[", "]") + "}]}", "exceeded max recursion depth"},
      {"depth_check", "{\"assertions\":[{\"check\":{\"x\":" + Nested(9998, "{\"a\":", "}") + "}}]}",
       "exceeded max recursion depth"},
  };
  return cases;
}

// Carries no state of its own; it ties the row type to the test. A single row can be run by its
// full name, such as Table/Rejects.WithExactText/top_array.
class Rejects : public testing::TestWithParam<Rejected> {};

TEST_P(Rejects, WithExactText) {
  const Rejected& c = GetParam();
  CheckAssertions message;
  auto result = protojson::Decode(c.input, message);
  // Stops here on an accepted document, since the next line reads an error that would not exist.
  ASSERT_FALSE(result.has_value());
  // Compares the whole text, so a changed word, position or quoted fragment fails the row. Both
  // sides are std::string, which lets the zero byte quoted in "zero_byte" take part in the
  // comparison.
  EXPECT_EQ(result.error().message, kPrefix + c.body);
}

INSTANTIATE_TEST_SUITE_P(Table, Rejects, testing::ValuesIn(RejectedCases()), named_rows::RowName);

// One document the decoder must take, with what it must leave in the message. The text shows
// presence as well as values: "assertions { check { } }" has an empty check, "assertions { }" has
// none. An empty `text` means that no field was set, as for a null or an empty list.
struct Accepted {
  std::string name;
  std::string input;
  std::string text;  // the decoded record in the one-line text format
};

const std::vector<Accepted>& AcceptedCases() {
  // The depth rows are the exact neighbours of the rejected ones and fix the limit at 10000
  // levels. The top object, an assertion and its check count as one level each, and the
  // "assertions" list itself does not: 1 + 9999, 2 + 9998 and 3 + 9997 all make 10000 and pass,
  // while one bracket more is refused. Other rows show that null leaves a field unset, that names
  // match exactly, so "ObjectType" is an unknown member, and that an empty "object_id" is not
  // printed.
  static const std::vector<Accepted> cases = {
      {"empty_object", "{}", ""},
      {"null_list", R"({"assertions":null})", ""},
      {"empty_list", R"({"assertions":[]})", ""},
      {"whitespace", " \t\r\n{ \n} \r\n\t", ""},
      {"assertion_without_check", R"({"assertions":[{}]})", "assertions { }"},
      {"null_check", R"({"assertions":[{"check":null,"expected":null}]})", "assertions { }"},
      {"empty_check", R"({"assertions":[{"check":{}}]})", "assertions { check { } }"},
      {"both_spellings",
       R"({"assertions":[{"check":{"objectType":"a","object_id":"b","relation":"c","subjectType":"d","subject_id":"e","trace":true},"expected":true}]})",
       R"(assertions { check { object_type: "a" object_id: "b" relation: "c" subject_type: "d" subject_id: "e" trace: true } expected: true })"},
      {"unknown_members",
       R"({"x":{"y":[1,2.5e3,-0,true,null,"s",{},[]]},"assertions":[{"z":[],"check":{"ObjectType":"A","q":{"r":-1E+2}}}]})",
       "assertions { check { } }"},
      {"exponents", R"({"x":[1e5,1E+0,-0.5e-10,2E07]})", ""},
      {"escaped_key", R"({"assertions":[{"check":{"object\u005ftype":"x"}}]})",
       R"(assertions { check { object_type: "x" } })"},
      {"keys_near_the_expected_ones",
       R"({"assertions":[{"check":{"object_type":"a","object_id":"b"}},{"check":{"object_typeX":"c","object_i":"d","object\u005fid":"e"}},{"check":{"object_id":"f","object_type":"g"}}]})",
       R"(assertions { check { object_type: "a" object_id: "b" } } assertions { check { object_id: "e" } } assertions { check { object_type: "g" object_id: "f" } })"},
      {"escapes", R"({"assertions":[{"check":{"subject_id":"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000"}}]})",
       R"(assertions { check { subject_id: "a\"\\/\010\014\n\r\t\303\251\360\237\230\200\000" } })"},
      {"unregistered_bracket_key", R"({"[no.such.Type]":1,"[]":2})", ""},
      {"empty_key", R"({"assertions":[{"":{"object_id":"x"}}]})", "assertions { }"},
      {"rules_not_checked", R"({"assertions":[{"check":{"object_type":"Has Space","object_id":""}}]})",
       R"(assertions { check { object_type: "Has Space" } })"},
      {"depth_top_allowed", "{\"x\":" + Nested(9999, "[", "]") + "}", ""},
      {"depth_assertion_allowed", "{\"assertions\":[{\"x\":" + Nested(9998, "[", "]") + "}]}", "assertions { }"},
      {"depth_check_allowed", "{\"assertions\":[{\"check\":{\"x\":" + Nested(9997, "[", "]") + "}}]}",
       "assertions { check { } }"},
  };
  return cases;
}

class Accepts : public testing::TestWithParam<Accepted> {};

TEST_P(Accepts, AndFills) {
  const Accepted& c = GetParam();
  CheckAssertions message;
  auto result = protojson::Decode(c.input, message);
  // The decoder's message is part of the failure output, and it is read just when the assertion
  // fails, so an accepted document never has its error looked at.
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The one-line form covers every field that is set, so a value that lands in the wrong field
  // fails the row as surely as a missing one.
  EXPECT_EQ(message.ShortDebugString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Accepts, testing::ValuesIn(AcceptedCases()), named_rows::RowName);

TEST(Decode, AssertionsKeepDocumentOrder) {
  CheckAssertions message;
  ASSERT_TRUE(
      protojson::Decode(R"({"assertions":[{"check":{"subjectId":"1"}},{"check":{"subjectId":"2"}},{}]})", message));
  // Stops the test before the indexed reads below when elements are missing.
  ASSERT_EQ(message.assertions_size(), 3);
  EXPECT_EQ(message.assertions(0).check().subject_id(), "1");
  EXPECT_EQ(message.assertions(1).check().subject_id(), "2");
  // An empty object still makes an assertion of its own, so the position in the message stays the
  // position in the document.
  EXPECT_FALSE(message.assertions(2).has_check());
}

// The lexer reads plain bytes and blanks eight at a time: what ends a run
// (the closing quote, an escape, a character of several bytes, a control
// byte, invalid UTF-8, the end of white space) is found at every place of a
// word, with runs that do and do not fill words.
TEST(Decode, WhatEndsARunIsFoundAtEveryPlace) {
  // One thing that ends a run of plain bytes, or might be mistaken for it. A row with an empty
  // `failure` must be accepted; otherwise `text` is not looked at.
  struct Stop {
    std::string written;
    std::string text;  // decoded; empty where `failure` is expected
    std::string failure;
  };
  // The first row adds nothing, so the run ends at the closing quote. The row with "<&>'" and the
  // one with byte 0x7f hold characters that must not stop anything: JSON forbids raw control
  // characters below 0x20, and 0x7f is not among them.
  const std::vector<Stop> stops = {
      {"", "", ""},
      {"\\n", "\n", ""},
      {"\\u00e9", "\u00e9", ""},
      {"\u00e9", "\u00e9", ""},
      {"\U0001F600", "\U0001F600", ""},
      {"<&>'", "<&>'", ""},
      {"\x01", "", "invalid character '\\x01' in string"},
      {"\x7f", "\x7f", ""},
      {"\xff", "", "invalid UTF-8 in string"},
  };
  for (const Stop& stop : stops) {
    // Lengths 0 to 17 go past two whole words of eight bytes, so the stop falls at each place of
    // the first word, of the second, and just after them. With 9 stops and 5 tails this makes 810
    // documents.
    for (std::size_t before = 0; before < 18; ++before) {
      // The tail lengths sit around one word: nothing, a single byte, one short of a word, a full
      // word, and one more than a word.
      for (std::size_t after : {0, 1, 7, 8, 9}) {
        const std::string blanks(before, ' ');
        const std::string text = std::string(before, 'a') + stop.written + std::string(after, 'z');
        std::string input = "{";
        // The same number of blanks goes in at four places, which tests the skipping of white
        // space and also moves the string within the input. The stop then starts at byte 38 + 5 *
        // before, for example 38 for 0 and 53 for 3. As 5 and 8 share no factor, the 18 lengths
        // bring it to all eight places of a word counted from the start of the input.
        input.append(blanks).append("\"assertions\"").append(blanks).append(":\t").append(blanks);
        input.append("[").append(blanks).append("{\"check\":{\"relation\":\"").append(text).append("\"}}]}");
        CheckAssertions message;
        auto status = protojson::Decode(input, message);
        if (!stop.failure.empty()) {
          ASSERT_FALSE(status) << testing::PrintToString(input);
          // Looks for a part of the message, because the position in front of it changes with the
          // number of blanks.
          EXPECT_NE(status.error().message.find(stop.failure), std::string::npos) << status.error().message;
          continue;
        }
        ASSERT_TRUE(status) << testing::PrintToString(input) << ": " << status.error().message;
        ASSERT_EQ(message.assertions_size(), 1);
        EXPECT_EQ(message.assertions(0).check().relation(),
                  std::string(before, 'a') + stop.text + std::string(after, 'z'));
      }
    }
  }
}

// The walk's two sinks, rows and message tree, on every table document and on
// documents with nulls, duplicates, unknown keys and wrong kinds: the same
// failure text, or the same rows.
namespace rows {

// Decodes `input` both ways and expects the same failure, or the same cells.
void Check(const std::string& name, const std::string& input) {
  // The message tree decoder, whose results the tables above fix, serves as the expectation for
  // the rows.
  CheckAssertions message;
  auto tree = protojson::Decode(input, message);
  auto rows = cmd::testing::ChecksFromText(input);
  // Everything below depends on both decoders having the same outcome: the error is read from
  // both, or the cells are. This assertion returns from Check alone, so the calling loop still
  // goes on to its next document.
  ASSERT_EQ(rows.has_value(), tree.has_value()) << name;
  if (!tree) {
    EXPECT_EQ(rows.error().message, tree.error().message) << name;
    return;
  }
  EXPECT_TRUE(protojson::testing::SameCells(*rows, message, cmd::CheckShape())) << name;
}

TEST(Rows, AgreeWithTheMessageTreeDecoderOnEveryTableDocument) {
  // The rejected documents take the branch that compares failure texts, the accepted ones the
  // branch that compares cells.
  for (const Rejected& c : RejectedCases()) {
    Check(c.name, c.input);
  }
  for (const Accepted& c : AcceptedCases()) {
    Check(c.name, c.input);
  }
}

// Documents with what rows might get wrong against the message tree: both spellings, escapes,
// nulls at every level, unknown and bracketed keys, duplicates, wrong kinds.
TEST(Rows, AgreeOnUnusualDocuments) {
  // The cases carry no expected result, since the tree decoder supplies it, and both outcomes are
  // represented: "duplicate", "duplicate_expected_key", "wrong_kind" and "trailing" fail, the
  // others fill rows. A mistake that both decoders share would not show here; the tables above and
  // the test below, which state their values outright, are what would catch it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", "{}"},
      {"empty_list", R"({"assertions":[]})"},
      {"both_spellings",
       R"({"assertions":[{"check":{"objectType":"a","object_id":"b","relation":"c","subjectType":"d","subject_id":"e","trace":true},"expected":true},{"expected":false,"check":{}},{}]})"},
      {"escapes", R"({"assertions":[{"check":{"subjectId":"a\n\u00e9\ud83d\ude00<&>","relation":"\"q\""}}]})"},
      {"escaped_key", R"({"assertions":[{"check":{"object\u005ftype":"x"}}]})"},
      {"null_list", R"({"assertions":null})"},
      {"null_check", R"({"assertions":[{"check":null,"expected":true}]})"},
      {"null_text", R"({"assertions":[{"check":{"relation":null,"objectId":"i"}}]})"},
      {"null_flag", R"({"assertions":[{"expected":null}]})"},
      {"unknown_key", R"({"assertions":[{"check":{"ObjectType":"x"}}],"x":[1,{"y":2}]})"},
      {"unknown_object_in_row", R"({"assertions":[{"zz":{"objectId":"no"},"check":{"objectId":"yes"}}]})"},
      {"bracketed_key", R"({"[no.such.Type]":1,"assertions":[{}]})"},
      {"empty_key", R"({"assertions":[{"":{"object_id":"x"}}]})"},
      {"duplicate", R"({"assertions":[{"check":{"objectType":"a","object_type":"b"}}]})"},
      {"keys_near_the_expected_ones",
       R"({"assertions":[{"check":{"object_type":"a","object_id":"b"}},{"check":{"object_typeX":"c","object_i":"d","object\u005fid":"e"}},{"check":{"object_id":"f","object_type":"g"}}]})"},
      {"duplicate_expected_key",
       R"({"assertions":[{"check":{"object_type":"a"}},{"check":{"object_type":"b","object_type":"c"}}]})"},
      {"wrong_kind", R"({"assertions":[{"expected":"true"}]})"},
      {"trailing", R"({"assertions":[]} {})"},
  };
  for (const auto& [name, input] : cases) {
    Check(name, input);
  }
}

TEST(Rows, CellsHoldTheDecodedTexts) {
  auto rows = cmd::testing::ChecksFromText(
      R"({"assertions":[{"check":{"subjectId":"a\u00e9","objectType":"t","object_id":"i","relation":"r"},"expected":true},{}]})");
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2U);
  EXPECT_EQ(rows->Cell(0, cmd::kSubjectId), "a\xc3\xa9");
  EXPECT_EQ(rows->Cell(0, cmd::kObjectType), "t");
  EXPECT_EQ(rows->Cell(0, cmd::kObjectId), "i");
  EXPECT_EQ(rows->Cell(0, cmd::kRelation), "r");
  EXPECT_TRUE(rows->Flag(0, cmd::kExpected));
  // A row without a check reads as empty texts and a false flag, which also shows that nothing is
  // carried over from the row before it.
  EXPECT_EQ(rows->Cell(1, cmd::kSubjectId), "");
  EXPECT_FALSE(rows->Flag(1, cmd::kExpected));
}

}  // namespace rows

// A document read in stretches on several threads: for every way of
// splitting it, the same rows, or the same failure at the same position,
// as one walk.
namespace stretches {

// Copies the text into a buffer of its own and gives that buffer away. Callers decode the same
// text many times, and escaped cells are decoded over their written form, so two calls must not
// share their input.
failure::Result<protojson::Rows> Decode(const std::string& text, protojson::Split split) {
  memory::Buffer input;
  input.Append(text);
  return protojson::DecodeRows(std::move(input), cmd::CheckShape(), split);
}

// Whether two tables hold the same cells.
bool SameRows(const protojson::Rows& a, const protojson::Rows& b) {
  // Comes first because the loop uses the row numbers of `a` to read from `b`, which must not be
  // shorter.
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t row = 0; row < a.size(); ++row) {
    // Texts are read with Cell and the truth value with Flag, so a column added to this comparison
    // belongs here or beside the flag below, according to its kind.
    for (std::size_t column : {cmd::kObjectType, cmd::kObjectId, cmd::kRelation, cmd::kSubjectId}) {
      if (a.Cell(row, column) != b.Cell(row, column)) {
        return false;
      }
    }
    if (a.Flag(row, cmd::kExpected) != b.Flag(row, cmd::kExpected)) {
      return false;
    }
  }
  return true;
}

// Decodes `text` as one walk and split among 2 to 16 threads at every
// likely element; yields how many of the splits were taken over.
std::size_t Check(const std::string& name, const std::string& text) {
  // An empty split gives the single walk that all the others are measured against.
  auto one = Decode(text, {});
  std::size_t taken = 0;
  // The uneven counts put the cuts at different places of the same document, so an element that
  // one count leaves whole may be where another begins a stretch.
  for (unsigned threads : {2U, 3U, 4U, 5U, 7U, 16U}) {
    // A smallest stretch of 1 lets even the short documents of these tests be divided.
    auto split = Decode(text, {.threads = threads, .min_stretch = 1});
    EXPECT_EQ(split.has_value(), one.has_value()) << name << " on " << threads;
    // When one side failed and the other did not, the line above has already reported it, and
    // there is nothing left to compare. When both failed, the texts must match to the column, so a
    // stretch that begins in the middle has to report its position as counted from the start of
    // the document.
    if (!one || !split) {
      if (!one && !split) {
        EXPECT_EQ(split.error().message, one.error().message) << name << " on " << threads;
      }
      continue;
    }
    EXPECT_TRUE(SameRows(*split, *one)) << name << " on " << threads;
    // A document read in one piece has one part and adds 0; one read in four parts adds 3.
    // Documents that fail add nothing, so the total says something just for valid ones.
    taken += split->parts() - 1;
  }
  return taken;
}

TEST(Stretches, EveryTableDocumentReadsAsOneWalk) {
  // The number of splits taken over is ignored here: many of these documents hold a single element
  // or none, and what matters is that asking for a split does not change the outcome.
  for (const Rejected& c : RejectedCases()) {
    Check(c.name, c.input);
  }
  for (const Accepted& c : AcceptedCases()) {
    Check(c.name, c.input);
  }
}

// `count` elements made by `element(i)`, inside `before` and `after`.
std::string List(int count, const std::function<std::string(int)>& element,
                 const std::string& before = R"({"assertions":[)", const std::string& after = "]}") {
  // With the default ends, two elements "{}" give {"assertions":[{},{}]}. Other values for
  // `before` and `after` add members around the list, or leave the text open so that two results
  // can be joined, as "list_twice" does.
  std::string text = before;
  for (int i = 0; i < count; ++i) {
    // The comma goes before every element but the first, since the decoder refuses one after the
    // last.
    if (i > 0) {
      text += ',';
    }
    text += element(i);
  }
  return text + after;
}

// The number is written into two texts, so a row that is lost, repeated or moved by the split
// differs from the one expected in its place. Plain(3) has object type "t3", subject "s3" and
// expected true; the flag is true for every third element.
std::string Plain(int i) {
  const std::string n = std::to_string(i);
  return R"({"check":{"objectType":"t)" + n + R"(","objectId":"o","relation":"r","subjectId":"s)" + n +
         R"("},"expected":)" + (i % 3 == 0 ? "true" : "false") + "}";
}

// Documents where a stretch may begin inside a string, in a list deeper
// down or in another list of the document, hold escaped cells, or fail
// before, inside or after a stretch.
TEST(Stretches, TrickyDocumentsReadAsOneWalk) {
  // The single walk decides what is right for each document, so valid and invalid ones can stand
  // side by side. The faults sit at different distances: an element near the middle or the end
  // lets earlier stretches succeed before a later one fails. The order of the entries matters,
  // because the end of this test picks one by its index.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", List(40, Plain)},
      {"spaced", List(40, Plain, "{ \"assertions\" :\n[\n", "\n]\n}\n")},
      {"spaced_between", List(40, [](int i) { return "\n  " + Plain(i) + " \r\n\t"; })},
      {"braces_in_strings", List(40,
                                 [](int i) {
                                   // The strings contain "},{", which looks just like the border
                                   // between two elements. A stretch that starts there has begun
                                   // inside a string, and its rows must not reach the result.
                                   return R"({"check":{"objectId":"},{\"a\":1},{","relation":"} , {"},"expected":)" +
                                          std::string(i % 2 == 0 ? "true" : "false") + "}";
                                 })},
      {"lists_of_objects_inside", List(40,
                                       [](int i) {
                                         // Here the borders are real ones, but of lists deeper
                                         // down or of an unknown member. A stretch that begins at
                                         // one of them reads valid JSON that still does not belong
                                         // to the assertions.
                                         return R"({"x":[{},{"y":[{},{}]},{}],"check":{"objectId":")" +
                                                std::to_string(i) + R"("}})";
                                       })},
      {"other_list_before", List(40, Plain, R"({"x":[{"a":1},{"b":2},{"c":3},{"d":4},{"e":5}],"assertions":[)")},
      {"other_list_after", List(40, Plain, R"({"assertions":[)", R"(],"x":[{"a":1},{"b":2},{"c":3},{"d":4}]})")},
      {"escaped_cells", List(40,
                             [](int i) {
                               // Decoded texts are shorter than written ones, so the cells of each
                               // stretch shrink within the input. The number in the first text
                               // keeps the rows apart.
                               return R"({"check":{"objectId":"\u00e9)" + std::to_string(i) +
                                      R"(\n","subjectId":"\ud83d\ude00\"q\""}})";
                             })},
      {"escaped_keys",
       List(40, [](int i) { return R"({"check":{"object\u005fid":")" + std::to_string(i) + R"("}})"; })},
      {"error_at_the_end_after_escapes",
       List(40,
            [](int i) { return i == 39 ? R"({"check":{"objectId":5}})" : R"({"check":{"objectId":"\u00e9\t"}})"; })},
      {"error_in_the_middle", List(40, [](int i) { return i == 20 ? R"({"check":{"objectId":"a")" : Plain(i); })},
      {"duplicate_late", List(40, [](int i) { return i == 30 ? R"({"expected":true,"expected":false})" : Plain(i); })},
      {"invalid_utf8_late",
       List(40, [](int i) { return i == 33 ? std::string("{\"check\":{\"objectId\":\"\xff\"}}") : Plain(i); })},
      {"truncated", List(40, Plain).substr(0, 2000)},
      {"trailing_garbage", List(40, Plain, R"({"assertions":[)", "]} x")},
      {"scalar_element", List(40, [](int i) { return i == 25 ? std::string("1") : Plain(i); })},
      {"null_element", List(40, [](int i) { return i == 25 ? std::string("null") : Plain(i); })},
      {"list_twice", List(20, Plain, R"({"assertions":[)", "],") + List(20, Plain, R"("assertions":[)", "]}")},
      {"deep_late", List(40,
                         [](int i) {
                           // 10001 brackets exceed the limit of 10000 by themselves, so the
                           // element is refused whether the levels are counted from the top of the
                           // document or afresh from the start of a stretch.
                           return i == 30 ? R"({"x":)" + std::string(10001, '[') + std::string(10001, ']') + "}"
                                          : Plain(i);
                         })},
  };
  for (const auto& [name, text] : cases) {
    // The returned number is not used, as several of these documents fail and add no splits.
    Check(name, text);
  }
  // The splits do happen wherever a worker can start (WebAssembly has no
  // threads): a plain document is taken over at most of them.
  const threads::Worker probe([] {});
  if (probe.started()) {
    // Without this, a decoder that never split would pass all the comparisons. If each of the six
    // thread counts gave as many parts as threads, the total would be 1 + 2 + 3 + 4 + 6 + 15 = 31.
    // The bound of 10 leaves room for guesses that fall at a bad place and are not taken over.
    EXPECT_GT(Check("plain", List(40, Plain)), 10U);
    // Index 7 is "escaped_cells", counted from 0; an entry put in before it moves this to another
    // document. It shows that documents with escapes are split too, and not sent down the single
    // walk.
    EXPECT_GT(Check("escaped", cases[7].second), 10U);
  }
}

}  // namespace stretches

// Differential check against protobuf's own JSON parser (unknown fields
// ignored): on every table document both must agree, accepting to the same
// record or both rejecting, except for the deliberate differences below,
// which the library's parser handles differently from the mapping we follow.
namespace differential {

// What one parser made of a document. Both fields are needed: a rejected document and an accepted
// empty one have the same empty record, and `accepted` tells them apart.
struct Verdict {
  bool accepted;
  std::string record;
};

Verdict Ours(const std::string& input) {
  CheckAssertions message;
  bool ok = protojson::Decode(input, message).has_value();
  // A failed decode may leave the message partly filled. An empty record in its place makes two
  // rejections equal, however far each parser got.
  return {ok, ok ? message.ShortDebugString() : ""};
}

Verdict Library(const std::string& input) {
  CheckAssertions message;
  google::protobuf::util::JsonParseOptions options;
  // The decoder under test skips members it does not know. Without this option the library would
  // refuse them, and rows such as "unknown_members" would differ for a reason that is not of
  // interest here.
  options.ignore_unknown_fields = true;
  bool ok = google::protobuf::util::JsonStringToMessage(input, &message, options).ok();
  return {ok, ok ? message.ShortDebugString() : ""};
}

// Case name -> why the library's verdict differs from ours.
const std::map<std::string, std::string>& Deliberate() {
  // The keys are row names from the two tables; "empty_key" comes from the accepted one, the rest
  // from the rejected one. The reasons are for the reader, as the test asks just whether a name is
  // present. "depth_check" has no entry although the other two depth rows do: its innermost object
  // lacks a value, so the library refuses it as well, for bad syntax instead of depth.
  static const std::map<std::string, std::string> kDifferences = {
      {"null_element", "the library skips null elements of a list"},
      {"assertions_object", "the library takes a lone object where a list is expected"},
      {"unknown_bad_value", "the library allows a comma after the last array element"},
      {"member_trailing_comma", "the library allows a comma after the last member"},
      {"fraction_without_digits", "the library takes \"1.\" as a number"},
      {"point_without_integer", "the library takes \"-.5\" as a number"},
      {"raw_tab", "the library allows raw control characters in strings"},
      {"raw_control", "the library allows raw control characters in strings"},
      {"raw_bell", "the library allows raw control characters in strings"},
      {"unknown_escape", "the library passes unknown escapes in skipped keys"},
      {"duplicate_both_keys", "the library lets the last duplicate win"},
      {"duplicate_after_null", "the library lets the last duplicate win"},
      {"duplicate_list", "the library lets the last duplicate win"},
      {"duplicate_expected_key", "the library lets the last duplicate win"},
      {"bool_from_string", "the library reads \"true\" as a truth value"},
      {"extension_key", "the library ignores bracketed keys as unknown fields"},
      {"extension_key_in_check", "the library ignores bracketed keys as unknown fields"},
      {"message_key", "the library ignores bracketed keys as unknown fields"},
      {"enum_key", "the library ignores bracketed keys as unknown fields"},
      {"depth_top", "the library does not bound the nesting of skipped values"},
      {"depth_assertion", "the library does not bound the nesting of skipped values"},
      {"empty_key", "the library reads an empty key as the enclosing message itself"},
  };
  return kDifferences;
}

TEST(Differential, AgreesWithProtobufParserExceptDocumentedCases) {
  std::vector<std::pair<std::string, std::string>> documents;
  for (const Rejected& c : RejectedCases()) {
    documents.emplace_back(c.name, c.input);
  }
  for (const Accepted& c : AcceptedCases()) {
    documents.emplace_back(c.name, c.input);
  }
  for (const auto& [name, input] : documents) {
    Verdict ours = Ours(input);
    Verdict theirs = Library(input);
    // Accepting the same document is not enough: the filled messages must print the same as well.
    const bool same = ours.accepted == theirs.accepted && ours.record == theirs.record;
    const bool documented = Deliberate().count(name) > 0;
    // Checks in both directions. A difference without an entry fails, and so does an entry whose
    // difference is gone, for instance after the library changes its behaviour, which keeps the
    // list true. For "null_element" `same` is false and `documented` is true, so false is compared
    // with false and the row passes.
    EXPECT_EQ(same, !documented) << name << ": ours " << ours.accepted << " {" << ours.record << "} library "
                                 << theirs.accepted << " {" << theirs.record << "}";
  }
}

}  // namespace differential

}  // namespace
