// Whole conversions through the binary: output bytes, options, escaping,
// files and failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generate.h"
#include "harness.h"
#include "named_rows.h"
#include "protojson/failure_prefix.h"

namespace {

// Found by gtest through argument-dependent lookup.
using named_rows::PrintTo;  // NOLINT(misc-unused-using-decls)

// The input for the plain conversions and for most of the failure rows. Its expected result under
// the default options is kGolden.
const std::string kExample = std::string(RULESHIFT_EXAMPLES) + "/assertions.json";
const std::string kGolden = std::string(RULESHIFT_TESTDATA) + "/worked_example.golden.json";
const std::string kEmptyGolden = std::string(RULESHIFT_TESTDATA) + "/empty.golden.json";
// Begins the messages about the documents themselves: syntax errors, invalid UTF-8, nesting that
// is too deep and memory that runs out during the conversion.
const std::string kPrefix(protojson::testing::kFailurePrefix);

// One decision as the output document holds it inside "assertions".
struct Decision {
  // The defaults equal those of the command line options, so a row states just what its own
  // options or input change. An empty string stands for a text that the input leaves out, since
  // the document writes such members as "".
  std::string identity;
  std::string type = "IDENTITY_TYPE_SUB";
  std::string rule = "allowed";
  std::string path = "rebac.check";
  std::string name = "policy-rebac";
  std::string object_id;
  std::string object_type;
  std::string relation;
  bool expected = false;
};

// The expected document; string values are given already escaped.
std::string Document(const std::vector<Decision>& decisions) {
  // An empty list stays on one line, which the general form below would not give.
  if (decisions.empty()) {
    return "{\n \"assertions\": []\n}";
  }
  std::string s = "{\n \"assertions\": [\n";
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    const Decision& d = decisions[i];
    // Each level is indented by one more space, and the keys of each object are in alphabetical
    // order, here and in the objects that follow. Neither depends on the order of the input.
    s += "  {\n   \"check_decision\": {\n";
    s += "    \"identity_context\": {\n     \"identity\": \"" + d.identity + "\",\n     \"type\": \"" + d.type +
         "\"\n    },\n";
    s += "    \"policy_context\": {\n     \"decisions\": [\n      \"" + d.rule + "\"\n     ],\n     \"path\": \"" +
         d.path + "\"\n    },\n";
    s += "    \"policy_instance\": {\n     \"name\": \"" + d.name + "\"\n    },\n";
    s += "    \"resource_context\": {\n     \"object_id\": \"" + d.object_id + "\",\n     \"object_type\": \"" +
         d.object_type + "\",\n     \"relation\": \"" + d.relation + "\"\n    }\n";
    s += std::string("   },\n   \"expected\": ") + (d.expected ? "true" : "false") + "\n  }";
    s += i + 1 < decisions.size() ? ",\n" : "\n";
  }
  return s + " ]\n}";
}

// Why a run in a bounded address space cannot be tested here, or null.
const char* WhyNoBoundedAddressSpace() {
  // A reason does not mean the same to every caller. The tests about running out of memory skip
  // with it, while the test of large documents still converts each of them and leaves out the
  // bounded runs.
  if (RULESHIFT_SANITIZED) {
    return "the sanitizers need an unlimited address space";
  }
  if (e2e::kWindows) {
    return "wine itself does not start in a bounded address space";
  }
  if (e2e::kEmulated) {
    return "qemu's own code buffer and its map of the program's memory share the bound, so it measures the "
           "emulator rather than the program";
  }
  if (e2e::kWebAssembly) {
    return "node reserves the module's whole memory and its own heaps inside the bound, and a page has no such "
           "bound";
  }
  if (e2e::kThroughNode) {
    return "node, in front of the program, reserves its own heaps inside the bound";
  }
  return nullptr;
}

// subject_id_json goes in unchanged, so it must be a complete JSON value with its own quotes.
// extra lands after the check's closing brace but inside the same assertion, so it must begin with
// a comma, as in ,"expected":true.
std::string OneCheck(const std::string& subject_id_json, const std::string& extra = "") {
  return R"({"assertions":[{"check":{"object_type":"doc","object_id":"d1","relation":"read","subject_type":"user","subject_id":)" +
         subject_id_json + "}" + extra + "}]}";
}

// The decision that OneCheck's fixed object and relation lead to; the two must change together.
// The subject type "user" has no counterpart, because the output does not hold it. identity has to
// be given as the output escapes it.
Decision OneDecision(const std::string& identity) {
  Decision d;
  d.identity = identity;
  d.object_id = "d1";
  d.object_type = "doc";
  d.relation = "read";
  return d;
}

// `n` bytes of "a" after one escaped line feed, as a JSON string.
std::string EscapedThenLong(std::size_t n) {
  // The C++ text holds a backslash and an "n", so the decoder meets the escape before anything
  // else. For n = 3 the result is 7 characters long, quotes included.
  return "\"\\n" + std::string(n, 'a') + "\"";
}

// The program whose conversion runs on as many workers as it is told, or
// empty where there is none (beside a program of another platform).
const std::string kOnWorkers = RULESHIFT_ON_WORKERS;

// `count` copies of `element`, each after a comma but the first.
std::string Repeated(std::string_view element, std::size_t count) {
  std::string out;
  out.reserve((element.size() + 1) * count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      out += ',';
    }
    out += element;
  }
  return out;
}

// A list of assertions whose check holds a list of `count` empty objects
// under an unknown key: elements that look like assertions from a little
// way off, in a value that is skipped.
std::string DeepListOfEmptyObjects(std::size_t count) {
  return R"({"check":{"x":[)" + Repeated("{}", count) + "]}}";
}

// Rows of four cells that are each an escaped line feed.
constexpr std::string_view kEscapedRow =
    R"({"check":{"object_type":"\n","object_id":"\n","relation":"\n","subject_id":"\n"}})";

// A document that fits in memory converts: with an address space of a
// quarter more than its input and output together, and 100 MB for the
// program, each gives exactly the document an unbounded run gives, read
// from a file and from a pipe, on the cores this machine has and on ten.
// Escapes are what make the output outgrow its first estimate (every "&"
// and "<" is written as six bytes) and what would make a text a copy of its
// input, whether or not a cell keeps it. Read on many workers, a document's
// list is read in stretches from likely elements on, and what a stretch
// keeps must stay within the bound also where its first element was no
// element (inside a text, or in a list deeper down).
TEST(Huge, DocumentsThatFitInMemoryConvert) {
  // A 32-bit program's own address space is the bound that matters: there
  // the documents convert without one of the test's.
  const char* why = WhyNoBoundedAddressSpace();
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kLongAfterAnEscape = 300000000;
  constexpr std::size_t kEscapedMember = 200000000;
  constexpr std::size_t kEscapedLetters = 50000000;
  e2e::TempDir dir;
  // Made one at a time: together they would take gigabytes. The last few
  // are read on ten workers too.
  struct Document {
    std::string name;
    std::function<std::string()> make;
    bool on_ten_workers = false;
  };
  const std::vector<Document> documents = {
      {"million", [] { return bench::GenerateChecks(1000000); }},
      {"million_with_ampersands",
       [] {
         std::string doc = bench::GenerateChecks(1000000);
         for (std::size_t at = doc.find('-'); at != std::string::npos; at = doc.find('-', at + 1)) {
           doc[at] = '&';
         }
         return doc;
       }},
      {"long_subject", [] { return OneCheck("\"" + std::string(100 * kMiB, 'a') + "\""); }},
      {"long_subject_of_less_thans", [] { return OneCheck("\"" + std::string(100 * kMiB, '<') + "\""); }},
      {"long_subject_after_an_escape", [] { return OneCheck("\"\\\\" + std::string(kLongAfterAnEscape, 'a') + "\""); }},
      // Escaped texts that no cell keeps: read, checked, never copied.
      {"long_escaped_unknown_member", [] { return "{\"x\":" + EscapedThenLong(kEscapedMember) + "}"; }},
      {"long_escaped_subject_type",
       [] {
         return R"({"assertions":[{"check":{"object_type":"doc","object_id":"d1","relation":"read","subject_type":)" +
                EscapedThenLong(kEscapedMember) + R"(,"subject_id":"u"}}]})";
       }},
      // A cell six times as long written as it is read.
      {"subject_of_escaped_letters",
       [] {
         std::string id = "\"";
         for (std::size_t i = 0; i < kEscapedLetters; ++i) {
           id += "\\u0041";
         }
         return OneCheck(id + "\"");
       }},
      // Many long escaped cells, each decoded where it was written.
      {"long_escaped_cells",
       [] {
         std::string doc = "{\"assertions\":[";
         for (int i = 0; i < 360; ++i) {
           doc += i > 0 ? "," : "";
           doc += "{\"check\":{\"object_type\":" + EscapedThenLong(209800) +
                  ",\"object_id\":" + EscapedThenLong(209800) + ",\"relation\":" + EscapedThenLong(209800) +
                  ",\"subject_id\":" + EscapedThenLong(209800) + "}}";
         }
         return doc + "]}";
       }},
      {"escaped_rows", [] { return "{\"assertions\":[" + Repeated(kEscapedRow, 1600000) + "]}"; }, true},
      // A stretch's first element is cut out of a text at three tenths.
      {"escaped_rows_with_a_text_like_a_cut",
       [] {
         std::string doc = "{\"assertions\":[" + Repeated(kEscapedRow, 1600000) + "]}";
         const std::size_t at =
             doc.find(R"("relation":"\n")", doc.size() / 10 * 3) + std::string_view(R"("relation":")").size();
         doc.replace(at, 2, R"(},{\n)");
         return doc;
       },
       true},
      {"empty_assertions_then_a_deep_list",
       [] { return "{\"assertions\":[" + Repeated("{}", 1000000) + "," + DeepListOfEmptyObjects(10000000) + "]}"; },
       true},
      {"one_deep_list", [] { return "{\"assertions\":[" + DeepListOfEmptyObjects(10000000) + "]}"; }, true},
  };
  for (const auto& [name, make, on_ten_workers] : documents) {
    const std::string document = make();
    e2e::WriteFile(dir.File("in.json"), document);
    const e2e::Outcome reference = e2e::Run({{"-i", "in.json", "-o", "reference.json"}, std::nullopt, dir.path()});
    ASSERT_EQ(reference.status, 0) << name << ": " << reference.err;
    const std::string expected = e2e::ReadFile(dir.File("reference.json"));
    if (why != nullptr) {
      continue;
    }
    const std::size_t bound = (document.size() + expected.size()) / 4 * 5 + 100000000;
    for (const bool ten_workers : {false, true}) {
      if (ten_workers && (!on_ten_workers || kOnWorkers.empty())) {
        continue;
      }
      for (const bool piped : {false, true}) {
        std::vector<std::string> args = piped ? std::vector<std::string>{"--stdin", "-o", "out.json"}
                                              : std::vector<std::string>{"-i", "in.json", "-o", "out.json"};
        if (ten_workers) {
          args.insert(args.begin(), "10");
        }
        e2e::Invocation bounded(args, piped ? std::optional<std::string>(document) : std::nullopt, dir.path());
        bounded.address_space = bound;
        if (ten_workers) {
          bounded.program = kOnWorkers;
        }
        const e2e::Outcome got = e2e::Run(bounded);
        const std::string how =
            name + (piped ? " through a pipe" : " from a file") + (ten_workers ? " on ten workers" : "");
        EXPECT_EQ(got.status, 0) << how;
        EXPECT_EQ(got.err, "") << how;
        EXPECT_TRUE(e2e::ReadFile(dir.File("out.json")) == expected) << how;
      }
    }
  }
}

// Ten workers keep little more in memory than one where the stretches they
// read are no elements at all: a list of empty objects deep in a skipped
// value, whose elements would be rows of four cells each, several times
// the input.
TEST(Huge, ManyWorkersKeepLittleMoreThanOneOnALongSkippedList) {
  if (kOnWorkers.empty()) {
    GTEST_SKIP() << "only the machine's own program can be told how many workers to use";
  }
  if (RULESHIFT_SANITIZED) {
    GTEST_SKIP() << "the sanitizers' own memory is most of what a sanitized run holds";
  }
  e2e::TempDir dir;
  e2e::WriteFile(dir.File("in.json"), "{\"assertions\":[" + DeepListOfEmptyObjects(33000000) + "]}");
  std::size_t peak[2] = {};
  for (const unsigned workers : {1U, 10U}) {
    e2e::Invocation run({std::to_string(workers), "-i", "in.json", "-o", "out.json"}, std::nullopt, dir.path());
    run.program = kOnWorkers;
    const e2e::Outcome got = e2e::Run(run);
    ASSERT_EQ(got.status, 0) << got.err;
    peak[workers == 1 ? 0 : 1] = got.peak_resident;
  }
  EXPECT_LE(peak[1], peak[0] / 2 * 3) << "one worker: " << peak[0] << " bytes, ten: " << peak[1];
}

// A document of `n` assertions with escapes and non-ASCII text.
std::string MidSizedDocument(int n) {
  std::string doc = "{\"assertions\":[";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    doc += i > 0 ? "," : "";
    doc += "{\"check\":{\"objectType\":\"doc\",\"object_id\":\"d-" + k + "\",\"relation\":\"can_read\",";
    doc += "\"subjectType\":\"user\",\"subjectId\":\"u\\u00e9-" + k + "<&>\"},\"expected\":";
    doc += i % 3 == 0 ? "true}" : "false}";
  }
  return doc + "]}";
}

TEST(Convert, WorkedExampleToStandardOutput) {
  e2e::Outcome got = e2e::Run({{"--input", kExample}, std::nullopt, "", ""});
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, e2e::ReadFile(kGolden));
  // The size is fixed here as well, so a golden file that was renewed together with a changed
  // output does not pass unnoticed.
  EXPECT_EQ(got.out.size(), 894U);
}

TEST(Convert, WorkedExampleToFile) {
  e2e::TempDir dir;
  e2e::Outcome got = e2e::Run({{"-i", kExample, "-o", "out.json"}, std::nullopt, dir.path(), ""});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(e2e::ReadFile(dir.File("out.json")), e2e::ReadFile(kGolden));
  struct stat st {};
  ASSERT_EQ(stat(dir.File("out.json").c_str(), &st), 0);
  // The mask cannot be read without setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // A new file gets mode 0666 less the mask, which the program inherits from the test: with a mask
  // of 022 that is 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// A cross-built program converts exactly as the build machine's own does:
// the example, and a document of 100,000 assertions with each option.
TEST(Convert, SameBytesAsTheBuildMachinesProgram) {
  const std::string reference = RULESHIFT_REFERENCE;  // NOLINT(readability-redundant-string-init): empty natively
  if (reference.empty()) {
    GTEST_SKIP() << "the program under test is the build machine's own";
  }
  e2e::TempDir dir;
  e2e::WriteFile(dir.File("big.json"), bench::GenerateChecks(100000));
  // The options cover the identity types other than the default and texts with characters that the
  // output escapes or writes as multi-byte UTF-8. No run names an output file, so the documents
  // are compared as captured.
  const std::vector<std::vector<std::string>> runs = {
      {"-i", kExample},
      {"-i", "big.json"},
      {"-i", "big.json", "--identity-type", "jwt", "--policy-name", "p<&>", "--policy-path", "a.b", "--policy-rule",
       "r\u00e9"},
      {"-i", "big.json", "--identity-type", "none"},
      {"-i", "big.json", "--identity-type", "manual"},
  };
  for (const std::vector<std::string>& args : runs) {
    e2e::Invocation ours(args, std::nullopt, dir.path());
    // Copied from the first invocation so that the program is the one difference between the two
    // runs.
    e2e::Invocation theirs = ours;
    theirs.program = reference;
    const e2e::Outcome got = e2e::Run(ours);
    const e2e::Outcome want = e2e::Run(theirs);
    // The reference has to succeed, or two programs failing in the same way would count as
    // agreement.
    ASSERT_EQ(want.status, 0) << args.back() << ": " << want.err;
    EXPECT_EQ(got.status, want.status) << args.back();
    EXPECT_EQ(got.err, want.err) << args.back();
    EXPECT_TRUE(got.out == want.out) << args.back() << ": " << got.out.size() << " bytes, not " << want.out.size();
  }
}

TEST(Convert, EmptyDocumentIs21Bytes) {
  e2e::Outcome got = e2e::Run({{"--stdin"}, "{}", "", ""});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, e2e::ReadFile(kEmptyGolden));
  // The braces, two line feeds, two spaces, the 12 characters of "assertions" with its quotes, the
  // colon and the brackets add up to 21, which leaves no room for a line feed at the end.
  EXPECT_EQ(got.out.size(), 21U);
}

TEST(Convert, RepeatedRunsAreByteIdentical) {
  // Two separate processes, so an order or text that depends on anything set anew at start-up
  // could show as a difference.
  e2e::Outcome first = e2e::Run({{"-i", kExample}, std::nullopt, "", ""});
  e2e::Outcome second = e2e::Run({{"-i", kExample}, std::nullopt, "", ""});
  EXPECT_EQ(first.out, second.out);
}

// A run that must succeed. args leaves out --stdin, which the test adds itself, and expected lists
// the decisions in output order with their strings already escaped.
struct OutputCase {
  std::string name;
  std::vector<std::string> args;
  std::string input;
  std::vector<Decision> expected;
};

std::vector<OutputCase> OutputCases() {
  std::vector<OutputCase> cases;
  // The decision is taken by value, so the change applies to a copy and a row can be written as a
  // single expression.
  auto with = [](Decision d, auto change) {
    change(d);
    return d;
  };
  // The input has no "expected" member, which must come out as false, and the empty subject must
  // be written as "" rather than left out.
  cases.push_back({"expected_false_empty_subject", {}, OneCheck(R"("")"), {OneDecision("")}});
  cases.push_back({"expected_true",
                   {},
                   OneCheck(R"("u")", R"(,"expected":true)"),
                   {with(OneDecision("u"), [](Decision& d) { d.expected = true; })}});
  // An option given as empty is kept as empty; the default name must not take its place.
  cases.push_back({"empty_policy_name",
                   {"--policy-name="},
                   OneCheck(R"("u")"),
                   {with(OneDecision("u"), [](Decision& d) { d.name = ""; })}});
  // The list of decisions still has one element, the empty string. It does not become an empty
  // list.
  cases.push_back({"empty_policy_rule",
                   {"--policy-rule", ""},
                   OneCheck(R"("u")"),
                   {with(OneDecision("u"), [](Decision& d) { d.rule = ""; })}});
  cases.push_back({"policy_options",
                   {"--policy-name", "p", "--policy-path", "a.b", "--policy-rule", "r"},
                   OneCheck(R"("u")"),
                   {with(OneDecision("u"), [](Decision& d) {
                     d.name = "p";
                     d.path = "a.b";
                     d.rule = "r";
                   })}});
  cases.push_back({"identity_jwt",
                   {"--identity-type=jwt"},
                   OneCheck(R"("u")"),
                   {with(OneDecision("u"), [](Decision& d) { d.type = "IDENTITY_TYPE_JWT"; })}});
  cases.push_back({"identity_manual",
                   {"--identity-type=manual"},
                   OneCheck(R"("u")"),
                   {with(OneDecision("u"), [](Decision& d) { d.type = "IDENTITY_TYPE_MANUAL"; })}});
  cases.push_back({"identity_none",
                   {"--identity-type=none"},
                   OneCheck(R"("u")"),
                   {with(OneDecision("u"), [](Decision& d) { d.type = "IDENTITY_TYPE_NONE"; })}});
  cases.push_back({"html_characters", {}, OneCheck(R"("<a>&b")"), {OneDecision(R"(\u003ca\u003e\u0026b)")}});
  // The first separator enters the input as raw UTF-8 and the second as a JSON escape. Both must
  // come out escaped.
  cases.push_back({"line_separators", {}, OneCheck("\"a\u2028b\\u2029c\""), {OneDecision(R"(a\u2028b\u2029c)")}});
  cases.push_back({"control_characters",
                   {},
                   OneCheck(R"("\n\u0001\u001b\b\f\t\r\u007f")"),
                   {OneDecision("\\n\\u0001\\u001b\\b\\f\\t\\r\x7f")}});
  // The escaped slash comes back as a plain one, while the quote and the backslash keep their
  // escapes.
  cases.push_back({"quotes_and_backslashes", {}, OneCheck(R"("\"\\\/")"), {OneDecision(R"(\"\\/)")}});
  // Raw text, a single escape and a surrogate pair must decode to the same characters, and these
  // are written as raw UTF-8.
  cases.push_back({"non_ascii_raw", {}, OneCheck(R"("é\u00e9😀\ud83d\ude00")"), {OneDecision("éé😀😀")}});
  // Option values pass through the same escaping as texts from the input.
  cases.push_back({"html_in_options",
                   {"--policy-path=<p>"},
                   OneCheck(R"("u")"),
                   {with(OneDecision("u"), [](Decision& d) { d.path = R"(\u003cp\u003e)"; })}});
  // An assertion without a check still produces a decision, with empty identity and object members
  // and the option defaults.
  cases.push_back({"check_left_out", {}, R"({"assertions":[{"expected":true}]})", {with(Decision{}, [](Decision& d) {
                     d.expected = true;
                   })}});
  // The subjects b, a, a must come out as they went in, neither sorted nor with the repeated one
  // dropped.
  cases.push_back(
      {"order_and_duplicates",
       {},
       R"({"assertions":[{"check":{"subject_id":"b"}},{"check":{"subject_id":"a"}},{"check":{"subject_id":"a"}}]})",
       {OneDecision("b"), OneDecision("a"), OneDecision("a")}});
  // OneDecision fills in an object and a relation, which these checks leave out, so they are
  // cleared again.
  for (Decision& d : cases.back().expected) {
    d.object_id = d.object_type = d.relation = "";
  }
  // The input names the members in reverse, relation first, and the output must still have
  // object_id, object_type and relation in that order.
  cases.push_back({"struct_keys_sorted",
                   {},
                   R"({"assertions":[{"check":{"relation":"r","object_type":"t","object_id":"i"}}]})",
                   {with(Decision{}, [](Decision& d) {
                     d.object_id = "i";
                     d.object_type = "t";
                     d.relation = "r";
                   })}});
  return cases;
}

class Output : public testing::TestWithParam<OutputCase> {};

TEST_P(Output, MatchesBytes) {
  const OutputCase& c = GetParam();
  // The parameter is shared and const, so the additional flag goes onto a copy.
  std::vector<std::string> args = c.args;
  args.push_back("--stdin");
  e2e::Outcome got = e2e::Run({args, c.input, "", ""});
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, Document(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, Output, testing::ValuesIn(OutputCases()), named_rows::RowName);

TEST(Convert, NeverWritesInstanceLabel) {
  std::string input = R"({"assertions":[)";
  for (int i = 0; i < 1000; ++i) {
    input += std::string(i > 0 ? "," : "") + R"({"check":{"subject_id":"u)" + std::to_string(i) + R"("}})";
  }
  input += "]}";
  e2e::Outcome got = e2e::Run({{"--stdin"}, input, "", ""});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out.find("instance_label"), std::string::npos);
  // Keeps the search above from passing on an output that is empty or cut short: u999 is the last
  // of the thousand subjects.
  EXPECT_NE(got.out.find("\"identity\": \"u999\""), std::string::npos);
}

// A command line with invalid UTF-8 in one or more options. It is used with a valid document, so
// the options are the only cause of the failure.
struct FailureCase {
  std::string name;
  std::vector<std::string> args;
  std::string field;  // the field the failure names
};

class InvalidOption : public testing::TestWithParam<FailureCase> {};

// A failure after the open leaves an empty file and names the first invalid
// field in declaration order.
TEST_P(InvalidOption, NamesFieldAndLeavesEmptyFile) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "a Windows program gets its arguments as UTF-16, which cannot hold invalid UTF-8";
  }
  if (e2e::kThroughNode) {
    GTEST_SKIP() << e2e::kNodeGetsText;
  }
  const FailureCase& c = GetParam();
  e2e::TempDir dir;
  // With content in the file beforehand, an empty file at the end proves that it was opened and
  // truncated, and that nothing was written after that.
  e2e::WriteFile(dir.File("out.json"), "previous content");
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--stdin", "-o", "out.json"});
  e2e::Outcome got = e2e::Run({args, OneCheck(R"("u")"), dir.path(), ""});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, kPrefix + "field " + c.field + " contains invalid UTF-8\n");
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(e2e::ReadFile(dir.File("out.json")), "");
}

// The byte FF occurs nowhere in UTF-8, "a\xc3" ends in the middle of a two-byte sequence, and ED
// A0 80 would encode the surrogate U+D800. The last two rows give their options in the reverse of
// the order in which they must be reported, so the order on the command line cannot be what
// decides.
INSTANTIATE_TEST_SUITE_P(
    Table, InvalidOption,
    testing::Values(FailureCase{"path", {"--policy-path=\xff"}, "tolmar.authorizer.v2.api.PolicyContext.path"},
                    FailureCase{"rule", {"--policy-rule=a\xc3"}, "tolmar.authorizer.v2.api.PolicyContext.decisions"},
                    FailureCase{"name", {"--policy-name=\xed\xa0\x80"}, "tolmar.authorizer.v2.api.PolicyInstance.name"},
                    FailureCase{"path_before_rule",
                                {"--policy-rule=\xff", "--policy-path=\xff"},
                                "tolmar.authorizer.v2.api.PolicyContext.path"},
                    FailureCase{"rule_before_name",
                                {"--policy-name=\xff", "--policy-rule=\xff"},
                                "tolmar.authorizer.v2.api.PolicyContext.decisions"}),
    named_rows::RowName);

TEST(Convert, InvalidOptionToStandardOutputWritesNothing) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "a Windows program gets its arguments as UTF-16, which cannot hold invalid UTF-8";
  }
  if (e2e::kThroughNode) {
    GTEST_SKIP() << e2e::kNodeGetsText;
  }
  e2e::Outcome got = e2e::Run({{"--stdin", "--policy-name=\xff"}, OneCheck(R"("u")"), "", ""});
  // The invalid field has to be found before any output is written, so not even the opening brace
  // may appear.
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, kPrefix + "field tolmar.authorizer.v2.api.PolicyInstance.name contains invalid UTF-8\n");
  EXPECT_EQ(got.status, 1);
}

TEST(Files, LongerExistingOutputIsReplacedWhole) {
  e2e::TempDir dir;
  // At 5,000 bytes the old file is longer than the 894 of the new document, so without truncation
  // a tail of "x" would be left behind it.
  e2e::WriteFile(dir.File("out.json"), std::string(5000, 'x'));
  e2e::Outcome got = e2e::Run({{"-i", kExample, "-o", "out.json"}, std::nullopt, dir.path(), ""});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(e2e::ReadFile(dir.File("out.json")), e2e::ReadFile(kGolden));
}

TEST(Files, OutputMayBeTheInput) {
  e2e::TempDir dir;
  e2e::WriteFile(dir.File("doc.json"), e2e::ReadFile(kExample));
  // This works only if the whole input has been read before the output is opened, because opening
  // truncates the same file.
  e2e::Outcome got = e2e::Run({{"-i", "doc.json", "-o", "doc.json"}, std::nullopt, dir.path(), ""});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(e2e::ReadFile(dir.File("doc.json")), e2e::ReadFile(kGolden));
}

// Paths of 300 characters and more, relative and through "..", are read
// and written like any other.
TEST(Files, LongPaths) {
  e2e::TempDir dir;
  const std::string part(100, 'd');
  // Three names of 100 characters and two slashes make 302. Each name stays below the 255 bytes
  // that common file systems allow for one, so it is the path as a whole that is long.
  const std::string deep = part + "/" + part + "/" + part;
  std::filesystem::create_directories(dir.File(deep));
  e2e::WriteFile(dir.File(deep + "/in.json"), e2e::ReadFile(kExample));
  // Goes up one folder, back down and through ".", which leads to the same file by a path of 416
  // characters.
  const std::string input = deep + "/../" + part + "/./in.json";
  const std::string output = deep + "/out-" + std::string(40, 'o') + ".json";
  ASSERT_GE(input.size(), 300U);
  e2e::Outcome got = e2e::Run({{"--input", input, "--output", output}, std::nullopt, dir.path()});
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(e2e::ReadFile(dir.File(output)), e2e::ReadFile(kGolden));
  // A failure shows the path as it was given.
  got = e2e::Run({{"--input", deep + "/missing.json"}, std::nullopt, dir.path()});
  EXPECT_EQ(got.err, e2e::MissingInput(deep + "/missing.json"));
}

// A file that cannot be opened, read or written: the run fails with the
// message of the platform, writes nothing to standard output and makes
// nothing. The folder of each row holds empty.json, a folder data%d and a
// link to it.
TEST(Files, FailuresNameTheFileAndTheReason) {
  // posix and windows hold all of standard error, line feed included. The two often differ in the
  // system's words for the reason, and sometimes in the name of the operation.
  struct Case {
    std::string name;
    std::vector<std::string> args;
    // An empty text is an input with nothing in it, which the decoder rejects. It is not the same
    // as a missing value.
    std::optional<std::string> input;
    std::string stdout_path;  // or captured
    bool broken_pipe;
    std::string posix;
    std::optional<std::string> windows;  // none: the row has no Windows counterpart
  };
  // There is no token to show at the end of an empty input, so the message ends with a space
  // before its line feed.
  const std::string empty_document = kPrefix + "syntax error (line 1:1): unexpected token \n";
  // The rows separate the stages at which a file can fail. A missing input is reported by the look
  // at the path that precedes the read, and a folder as input by a NotFound status with the path
  // as its description, also when a link leads to it. Outputs fail either at the open or, for a
  // full device and a closed pipe, at the write. Empty inputs get past the reading and fail in the
  // decoder.
  const std::vector<Case> cases = {
      {"missing_output_folder",
       {"-i", kExample, "-o", "nodir/out.json"},
       std::nullopt,
       "",
       false,
       "open nodir/out.json: no such file or directory\n",
       "open nodir/out.json: The system cannot find the path specified.\n"},
      {"output_is_a_folder",
       {"-i", kExample, "-o", "."},
       std::nullopt,
       "",
       false,
       "open .: is a directory\n",
       "open .: Access is denied.\n"},
      {"missing_input",
       {"--input", "no/such.json"},
       std::nullopt,
       "",
       false,
       "stat no/such.json: no such file or directory\n",
       "CreateFile no/such.json: The system cannot find the path specified.\n"},
      {"input_is_a_folder",
       {"--input", "data%d"},
       std::nullopt,
       "",
       false,
       "rpc error: code = NotFound desc = data%d\n",
       "rpc error: code = NotFound desc = data%d\n"},
      {"input_links_to_a_folder",
       {"--input", "link"},
       std::nullopt,
       "",
       false,
       "rpc error: code = NotFound desc = link\n",
       "rpc error: code = NotFound desc = link\n"},
      {"empty_input_file", {"-i", "empty.json"}, std::nullopt, "", false, empty_document, empty_document},
      {"empty_standard_input", {"--stdin"}, "", "", false, empty_document, empty_document},
      {"full_standard_output",
       {"-i", kExample},
       std::nullopt,
       "/dev/full",
       false,
       "write /dev/stdout: no space left on device\n",
       std::nullopt},
      {"full_output_file",
       {"-i", kExample, "-o", "/dev/full"},
       std::nullopt,
       "",
       false,
       "write /dev/full: no space left on device\n",
       std::nullopt},
      // Under wine a pipe closed on the Unix side is ERROR_PIPE_NOT_CONNECTED.
      {"closed_pipe",
       {"-i", kExample},
       std::nullopt,
       "",
       true,
       "write /dev/stdout: broken pipe\n",
       "write /dev/stdout: No process is on the other end of the pipe.\n"},
  };
  for (const Case& c : cases) {
    // Without a Windows text there is nothing to compare with on that platform, so the row is
    // passed over there.
    if (e2e::kWindows && !c.windows) {
      continue;
    }
    // Each row gets its own folder, so nothing that one run leaves behind can influence the next.
    e2e::TempDir dir;
    e2e::WriteFile(dir.File("empty.json"), "");
    // The percent sign in the name would show up a message that is used as a printf format,
    // because "%d" would then be replaced.
    ASSERT_EQ(mkdir(dir.File("data%d").c_str(), 0755), 0);
    // The target is relative, so it is looked up from the folder that holds the link.
    ASSERT_EQ(symlink("data%d", dir.File("link").c_str()), 0);
    e2e::Invocation invocation{c.args, c.input, dir.path(), c.stdout_path};
    invocation.stdout_broken_pipe = c.broken_pipe;
    const e2e::Outcome got = e2e::Run(invocation);
    EXPECT_EQ(got.out, "") << c.name;
    // The empty fallback merely fills the argument on other platforms; on Windows, rows without a
    // text have been passed over above.
    EXPECT_EQ(got.err, e2e::OnPlatform(c.posix, c.windows.value_or(""))) << c.name;
    EXPECT_EQ(got.status, 1) << c.name;
    // The row with a missing output folder must fail, not create the folder on its way.
    EXPECT_FALSE(e2e::Exists(dir.File("nodir"))) << c.name;
  }
}

TEST(Files, LoadFailureLeavesOutputUntouched) {
  e2e::TempDir dir;
  e2e::WriteFile(dir.File("out.json"), "keep me");
  // The first run cannot find its input, and the second reads "{" and fails in decoding it. Both
  // failures must come before the output is opened, since opening would empty the file.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-i", "missing.json", "-o", "out.json"},
                                               std::vector<std::string>{"--stdin", "-o", "out.json"}}) {
    e2e::Outcome got = e2e::Run({args, "{", dir.path(), ""});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(e2e::ReadFile(dir.File("out.json")), "keep me");
  }
}

TEST(Files, ClosedStandardInputIsAReadFailure) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "a closed descriptor has no Windows counterpart under wine";
  }
  if (e2e::kThroughNode) {
    GTEST_SKIP() << e2e::kNodeReopensClosedStreams;
  }
  // An input of nullopt leaves descriptor 0 closed, so the read itself fails. An empty text would
  // end in a syntax error instead.
  e2e::Outcome got = e2e::Run({{"--stdin"}, std::nullopt, "", ""});
  EXPECT_EQ(got.err, "read /dev/stdin: bad file descriptor\n");
  EXPECT_EQ(got.status, 1);
}

// A FIFO as the output waits for its reader, as a shell redirect does; the
// reader, which comes after the tool opened it, gets the whole document.
TEST(Files, OutputFifoWaitsForItsReader) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "Windows has no FIFOs";
  }
  e2e::TempDir dir;
  const std::string fifo = dir.File("out.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A document that fits in a pipe's buffer and one that does not.
  for (const std::string& input : {e2e::ReadFile(kExample), MidSizedDocument(2000)}) {
    e2e::WriteFile(dir.File("in.json"), input);
    // Started without waiting for its end: opening a FIFO for writing blocks until a reader opens
    // it, and the reader is this test, further down.
    const pid_t pid = e2e::Start({"--input", dir.File("in.json"), "--output", fifo}, -1, -1);
    // This is the kernel function in which Linux lets the open of a FIFO sleep until the other end
    // arrives. Seeing the process there shows that it waits in the open and is not just slow to
    // start.
    const bool waits = e2e::WaitForKernelWait(pid, "wait_for_partner");
    EXPECT_TRUE(waits) << "the tool did not wait for a reader";
    if (!waits) {
      // It may be stuck writing to a FIFO that nobody reads.
      kill(pid, SIGKILL);
    }
    // Opening the FIFO here is what releases the program. After a kill there would be no writer,
    // and this open would itself block, so it is left out.
    const std::string document = waits ? e2e::ReadFile(fifo) : "";
    int status = 0;
    // Collects the process whether it ended by itself or was killed, so that no zombie remains.
    waitpid(pid, &status, 0);
    // A killed process has not exited normally; that is accepted only where the missing wait has
    // already been reported.
    ASSERT_TRUE(WIFEXITED(status) || !waits);
    EXPECT_EQ(status, 0);
    // The same input through the ordinary streams gives the document that the FIFO must have
    // delivered.
    const e2e::Outcome reference = e2e::Run({{"--stdin"}, input});
    EXPECT_TRUE(document == reference.out) << document.size() << " bytes, not " << reference.out.size();
  }
}

// What the pipe's reading end `fd` gives until its writers have all closed
// it; then it is closed.
std::string ReadToEndAndClose(int fd) {
  std::string got;
  char buf[65536];
  ssize_t n = 0;
  while ((n = read(fd, buf, sizeof buf)) > 0) {
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return got;
}

// Beyond the limit on the size of a file (ulimit -f) a write fails as any
// other failed write does: one line and status 1, not the end of the process.
TEST(Files, TheFileSizeLimitIsAWriteFailure) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "Windows has no limit on the size of the files a process writes";
  }
  e2e::TempDir dir;
  e2e::WriteFile(dir.File("in.json"), MidSizedDocument(2000));
  // The shell's limit counts blocks of 512 bytes (dash) or 1024 (bash): the
  // document is bigger than either.
  const e2e::Outcome got =
      e2e::Run(e2e::Invocation::Shell("cd " + dir.path() + " && ulimit -f 100 && \"$0\" -i in.json -o out.json"));
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err, "write out.json: file too large\n");
  EXPECT_EQ(got.out, "");
}

// A standard stream that someone made non-blocking is read and written as
// if it blocked: a reader that takes its time gets the whole document, and
// input that comes late is waited for.
TEST(Files, NonBlockingStandardStreamsAreWaitedFor) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "wine gives the program pipes of its own in place of the test's";
  }
  if (e2e::kThroughNode) {
    GTEST_SKIP() << "node makes the pipes it is given blocking again before the program or the module reads them";
  }
  const std::string input = MidSizedDocument(2000);
  const e2e::Outcome reference = e2e::Run({{"--stdin"}, input});
  ASSERT_EQ(reference.status, 0);
  for (const bool late_input : {false, true}) {
    const std::string how = late_input ? "input that comes late" : "a reader that takes its time";
    int in[2];
    int out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    // O_NONBLOCK belongs to the open pipe, which the program shares.
    ASSERT_EQ(fcntl(late_input ? in[0] : out[1], F_SETFL, O_NONBLOCK), 0);
    const pid_t pid = e2e::Start({"--stdin"}, in[0], out[1]);
    close(in[0]);
    close(out[1]);
    if (!late_input) {
      ASSERT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
      close(in[1]);
    }
    // Nothing is read, or written, until the program waits for it.
    const bool waits = e2e::WaitForKernelWait(pid, "do_sys_poll");
    EXPECT_TRUE(waits) << how << ": the program did not wait";
    if (late_input) {
      ASSERT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
      close(in[1]);
    }
    const std::string output = ReadToEndAndClose(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << how << ": status " << status;
    EXPECT_TRUE(output == reference.out) << how << ": " << output.size() << " bytes, not " << reference.out.size();
  }
}

// An interrupt or termination signal while the tool waits on standard input
// does not end it: it keeps reading until the input ends. Through node the
// signals go to node, in front of the program or the module, once either
// reads.
TEST(Signals, DoNotEndTheRun) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "when the exe's console handler is in place cannot be seen from outside wine";
  }
  if (e2e::kEmulated) {
    GTEST_SKIP() << "qemu catches every signal from its start, before the program's handler exists, so when the "
                    "program's handler is in place cannot be seen from outside";
  }
  for (int signo : {SIGINT, SIGTERM}) {
    int in[2];
    int out[2];
    // Close-on-exec, so that the tool holds only the ends it is given.
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = e2e::Start({"--stdin"}, in[0], out[1]);
    close(in[0]);
    close(out[1]);
    if (e2e::kThroughNode) {
      // Node catches both signals from its own start (to restore the
      // terminal), so its masks tell nothing: the command listens before
      // the program or the module reads.
      ASSERT_NE(e2e::WaitForKernelWait(pid, "anon_pipe_read"), 0) << "signal " << signo;
      kill(pid, signo);
      kill(pid, signo);
    } else {
      // The signals must come while the tool waits on its input: once it
      // catches both, and each one only after the previous was taken.
      ASSERT_TRUE(e2e::WaitForSignalMask(pid, "SigCgt", {SIGINT, SIGTERM}, true)) << "signal " << signo;
      for (int i = 0; i < 2; ++i) {
        kill(pid, signo);
        ASSERT_TRUE(e2e::WaitForSignalMask(pid, "ShdPnd", {signo}, false)) << "signal " << signo;
      }
    }
    ASSERT_EQ(write(in[1], "{}", 2), 2);
    close(in[1]);
    const std::string output = ReadToEndAndClose(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << signo;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output, e2e::ReadFile(kEmptyGolden));
  }
}

// A signal that ends the program ends the run with a failing status: the
// program's own death, or, through node, 128 and the signal's number, also
// for the signals that node itself would not end on (SIGUSR1 starts its
// inspector).
TEST(Signals, ThatEndTheProgramFailTheRun) {
  if (e2e::kWindows) {
    GTEST_SKIP() << "Windows has no such signals";
  }
  if (e2e::kWebAssembly) {
    GTEST_SKIP() << "the module runs inside node, whose own handling of these signals is node's";
  }
  for (int signo : {SIGUSR1, SIGHUP, SIGKILL}) {
    int in[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    const pid_t pid = e2e::Start({"--stdin"}, in[0], -1);
    close(in[0]);
    // Through node the program is node's child; node itself waits on a
    // pipe a moment while it starts the program.
    int program = 0;
    do {
      program = e2e::WaitForKernelWait(pid, "anon_pipe_read");
    } while (program == pid && e2e::ReadFile("/proc/" + std::to_string(pid) + "/comm") == "node\n");
    ASSERT_NE(program, 0) << "signal " << signo;
    kill(program, signo);
    int status = 0;
    waitpid(pid, &status, 0);
    close(in[1]);
    const int got = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_EQ(got, 128 + signo) << "signal " << signo;
  }
}

}  // namespace

namespace {

// Every schema type is in the shipped binary's registry, which a bracketed
// key naming one reaches (its files register then, not at start-up), so the
// decoder reports the kind.
TEST(Registry, EveryTypeIsRegisteredInTheBinary) {
  // The names are kept in separate lists by kind because the decoder answers each kind
  // differently. A message or an enum is found but is the wrong sort of thing for a bracketed key,
  // and the text names its kind, which the decoder can know only from the registry.
  const std::vector<std::string> messages = {"tolmar.ruleshift.api.CheckAssertion",
                                             "tolmar.ruleshift.api.CheckAssertions",
                                             "tolmar.ruleshift.api.DecisionAssertion",
                                             "tolmar.ruleshift.api.DecisionAssertions",
                                             "tolmar.directory.common.v3.Object",
                                             "tolmar.directory.common.v3.Relation",
                                             "tolmar.directory.common.v3.ObjectIdentifier",
                                             "tolmar.directory.common.v3.RelationIdentifier",
                                             "tolmar.directory.common.v3.PaginationRequest",
                                             "tolmar.directory.common.v3.PaginationResponse",
                                             "tolmar.directory.reader.v3.GetObjectRequest",
                                             "tolmar.directory.reader.v3.GetObjectResponse",
                                             "tolmar.directory.reader.v3.GetObjectManyRequest",
                                             "tolmar.directory.reader.v3.GetObjectManyResponse",
                                             "tolmar.directory.reader.v3.GetObjectsRequest",
                                             "tolmar.directory.reader.v3.GetObjectsResponse",
                                             "tolmar.directory.reader.v3.GetRelationRequest",
                                             "tolmar.directory.reader.v3.GetRelationResponse",
                                             "tolmar.directory.reader.v3.GetRelationsRequest",
                                             "tolmar.directory.reader.v3.GetRelationsResponse",
                                             "tolmar.directory.reader.v3.CheckRequest",
                                             "tolmar.directory.reader.v3.CheckResponse",
                                             "tolmar.directory.reader.v3.CheckPermissionRequest",
                                             "tolmar.directory.reader.v3.CheckPermissionResponse",
                                             "tolmar.directory.reader.v3.CheckRelationRequest",
                                             "tolmar.directory.reader.v3.CheckRelationResponse",
                                             "tolmar.directory.reader.v3.GetGraphRequest",
                                             "tolmar.directory.reader.v3.GetGraphResponse",
                                             "tolmar.authorizer.v2.InfoRequest",
                                             "tolmar.authorizer.v2.InfoResponse",
                                             "tolmar.authorizer.v2.GetPolicyRequest",
                                             "tolmar.authorizer.v2.GetPolicyResponse",
                                             "tolmar.authorizer.v2.ListPoliciesRequest",
                                             "tolmar.authorizer.v2.ListPoliciesResponse",
                                             "tolmar.authorizer.v2.DecisionTreeRequest",
                                             "tolmar.authorizer.v2.DecisionTreeOptions",
                                             "tolmar.authorizer.v2.DecisionTreeResponse",
                                             "tolmar.authorizer.v2.IsRequest",
                                             "tolmar.authorizer.v2.Decision",
                                             "tolmar.authorizer.v2.IsResponse",
                                             "tolmar.authorizer.v2.QueryOptions",
                                             "tolmar.authorizer.v2.QueryRequest",
                                             "tolmar.authorizer.v2.CompileRequest",
                                             "tolmar.authorizer.v2.CompileResponse",
                                             "tolmar.authorizer.v2.QueryResponse",
                                             "tolmar.authorizer.v2.api.PolicyContext",
                                             "tolmar.authorizer.v2.api.IdentityContext",
                                             "tolmar.authorizer.v2.api.PolicyInstance",
                                             "tolmar.authorizer.v2.api.Module",
                                             "tolmar.authorizer.v2.api.Decision",
                                             "tolmar.authorizer.v2.api.DecisionUser",
                                             "tolmar.authorizer.v2.api.DecisionPolicy",
                                             "google.protobuf.Struct",
                                             "google.protobuf.Value",
                                             "google.protobuf.ListValue",
                                             "google.protobuf.Timestamp",
                                             "google.protobuf.FieldMask"};
  const std::vector<std::string> enums = {"tolmar.authorizer.v2.PathSeparator", "tolmar.authorizer.v2.TraceLevel",
                                          "tolmar.authorizer.v2.api.IdentityType", "google.protobuf.NullValue"};
  // These are of the right kind for a bracketed key, so the lookup succeeds and the refusal comes
  // one step later: they extend other messages, not CheckAssertions.
  const std::vector<std::string> extensions = {"google.api.field_behavior",
                                               "google.api.http",
                                               "buf.validate.field",
                                               "buf.validate.message",
                                               "buf.validate.oneof",
                                               "grpc.gateway.protoc_gen_openapiv2.options.openapiv2_swagger",
                                               "grpc.gateway.protoc_gen_openapiv2.options.openapiv2_operation"};
  std::string input = "[";
  std::string expected;
  // Runs the program once per name on the document {"[name]":1}. The key stands right behind the
  // opening brace, hence column 2 in the message.
  auto check = [&](const std::string& name, const std::string& body) {
    e2e::Outcome got = e2e::Run({{"--stdin"}, "{\"[" + name + "]\":1}", "", ""});
    EXPECT_EQ(got.err, kPrefix + "(line 1:2): " + body + "\n") << name;
  };
  for (const std::string& name : messages) {
    check(name, "unable to resolve \"[" + name + "]\": found wrong type: got message, want extension");
  }
  for (const std::string& name : enums) {
    check(name, "unable to resolve \"[" + name + "]\": found wrong type: got enum, want extension");
  }
  for (const std::string& name : extensions) {
    check(name, "message tolmar.ruleshift.api.CheckAssertions cannot be extended by " + name);
  }
}

}  // namespace

namespace {

TEST(Huge, HundredMegabyteString) {
  // 100 times 2 to the 20th, or 104,857,600 bytes.
  const std::string subject(100u << 20, 'a');
  e2e::TempDir dir;
  e2e::Outcome got = e2e::Run({{"--stdin", "-o", "out.json"}, OneCheck("\"" + subject + "\""), dir.path(), ""});
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
  const std::string out = e2e::ReadFile(dir.File("out.json"));
  // The quotes on both sides of the subject make sure that it was neither cut nor lengthened.
  // Comparing positions keeps a failure from printing the text itself.
  EXPECT_NE(out.find("\"identity\": \"" + subject + "\""), std::string::npos);
}

// A long text with an escape, then a short one with an escape: the second
// is kept beside the first, from the input file and from standard input.
// What is expected is the output for two plain texts, with the escaped
// texts put in their places: no copy of the long one may be cut or moved.
TEST(Huge, LongEscapedTextThenShortOne) {
  // Holds the two characters of the escape, not a line feed. The text can therefore stand in the
  // input and in the expected output alike, because the writer uses the same short escape.
  const std::string long_text = "\\n" + std::string(262144, 'a');
  auto document = [](const std::string& object_id, const std::string& relation) {
    return R"({"assertions":[{"check":{"objectId":")" + object_id + R"(","relation":")" + relation + R"("}}]})";
  };
  // The two words need no escaping and differ from every key and default, so they can be found
  // again in the output.
  const e2e::Outcome plain = e2e::Run({{"--stdin"}, document("OBJECT", "RELATION"), ""});
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::string expected = plain.out;
  // The quotes belong to the searched text, so a whole value is replaced with nothing left over.
  // The tab is put in as its escape, too.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"OBJECT\"", "\"" + long_text + "\""},
                                 std::pair<std::string, std::string>{"\"RELATION\"", "\"\\t\""}}) {
    const std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  }
  // The plain output has 442 bytes. The long text adds 262,140 over "OBJECT", and the two
  // characters of the second escape save 6 over "RELATION". The sum also confirms that both
  // replacements took place.
  EXPECT_EQ(expected.size(), 262576U);
  const std::string input = document(long_text, "\\t");
  e2e::TempDir dir;
  e2e::WriteFile(dir.File("in.json"), input);
  // The text from a file and the text from standard input may be held differently in memory, so
  // both must give the same document.
  for (const e2e::Invocation& invocation :
       {e2e::Invocation({"--input", "in.json"}, std::nullopt, dir.path()), e2e::Invocation({"--stdin"}, input)}) {
    const e2e::Outcome got = e2e::Run(invocation);
    EXPECT_EQ(got.status, 0) << invocation.args[0];
    EXPECT_EQ(got.err, "") << invocation.args[0];
    EXPECT_TRUE(got.out == expected) << invocation.args[0];
  }
}

TEST(Huge, NestingAtTheAllowance) {
  // For a depth of 2 this gives {"x":[[]]}. The object is a level as well, so 9,999 arrays make
  // 10,000 levels, which pass, and one more array is too many.
  auto nested = [](int depth) {
    return "{\"x\":" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}";
  };
  e2e::Outcome ok = e2e::Run({{"--stdin"}, nested(9999), "", ""});
  EXPECT_EQ(ok.status, 0);
  // The member "x" is unknown and is skipped with all it holds, which leaves an empty document.
  EXPECT_EQ(ok.out, e2e::ReadFile(kEmptyGolden));
  e2e::Outcome deep = e2e::Run({{"--stdin"}, nested(10000), "", ""});
  EXPECT_EQ(deep.status, 1);
  EXPECT_EQ(deep.err, kPrefix + "exceeded max recursion depth\n");
  // Far beyond the allowance the stack is never at risk: skipping is a loop.
  e2e::Outcome deeper = e2e::Run({{"--stdin"}, nested(1000000), "", ""});
  EXPECT_EQ(deeper.err, kPrefix + "exceeded max recursion depth\n");
}

}  // namespace

namespace {

// An endless input fails once memory runs out instead of crashing.
TEST(Huge, EndlessInputRunsOutOfMemoryGracefully) {
  if (const char* why = WhyNoBoundedAddressSpace()) {
    GTEST_SKIP() << why;
  }
  // "ulimit -v" counts in KiB, so the bound is about 586 MiB. The program inherits it through
  // exec, and "&&" keeps the program from reading without a bound should the limit be refused.
  // /dev/zero has no end, so the reading stops when no more memory can be had.
  e2e::Outcome got = e2e::Run(e2e::Invocation::Shell("ulimit -v 600000 && exec \"$0\" --input /dev/zero"));
  EXPECT_EQ(got.out, "");
  // The failure is reported as one of reading, with the file's name, because that is the step that
  // asks for the memory.
  EXPECT_EQ(got.err, "read /dev/zero: cannot allocate memory\n");
  EXPECT_EQ(got.status, 1);
}

// A 32-bit program has its own bound: endless input fills the address space
// and ends as cleanly as under a limit.
TEST(Huge, EndlessInputFillsA32BitAddressSpaceGracefully) {
  if (!e2e::kThirtyTwoBitLinux) {
    GTEST_SKIP() << "only a 32-bit Linux program runs out of its address space before the machine's memory";
  }
  // No limit is set here: the size of a 32-bit address space is what the input runs up against.
  e2e::Outcome got = e2e::Run({{"--input", "/dev/zero"}});
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "read /dev/zero: cannot allocate memory\n");
  EXPECT_EQ(got.status, 1);
}

// A file that no 32-bit address space can hold fails as reading it would,
// without a read: just under 4 GiB (where rounding to whole pages would wrap
// to nothing) and past what the size type holds.
TEST(Huge, FilesBeyondA32BitAddressSpaceFailCleanly) {
  if (!e2e::kThirtyTwoBitLinux && !e2e::kWebAssembly) {
    GTEST_SKIP() << "a 64-bit program would read the whole file";
  }
  // The C library's own words for ENOMEM.
  const std::string reason = e2e::kWebAssembly ? "out of memory" : "cannot allocate memory";
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  e2e::TempDir dir;
  // Each size tests a different way of going wrong in 32 bits. 4 GiB less one byte wraps when
  // rounded up to a page, and 4 GiB less 2 MiB plus one byte wraps when rounded up to 2 MiB. 4 GiB
  // itself becomes 0 when cut to 32 bits, and 5 GiB becomes a plausible 1 GiB.
  for (const std::uint64_t size : {4 * kGiB - 1, 4 * kGiB - (2u << 20) + 1, 4 * kGiB, 5 * kGiB}) {
    // Sparse: no disk space and no time.
    const int fd = ::open(dir.File("in.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Extends the empty file to its size as a hole. The test's own off_t must have 64 bits to hold
    // these sizes.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
    const e2e::Outcome got = e2e::Run({{"-i", "in.json"}, std::nullopt, dir.path()});
    EXPECT_EQ(got.out, "") << size;
    EXPECT_EQ(got.err, "read in.json: " + reason + "\n") << size;
    EXPECT_EQ(got.status, 1) << size;
  }
}

// A file of 2 GiB or more that a 32-bit address space still holds is read
// whole, in reads that a 32-bit system takes (no more than its signed size
// type a call): the decoder, not the read, has the last word.
TEST(Huge, FilesOfTwoGiBAndMoreAreReadOnA32BitTarget) {
  if (!e2e::kThirtyTwoBitLinux && !e2e::kWebAssembly) {
    GTEST_SKIP() << "a 64-bit program reads such files as any other";
  }
  e2e::TempDir dir;
  // Sparse: zero bytes, which the decoder refuses at the first.
  const int fd = ::open(dir.File("in.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>((std::uint64_t{1} << 31) + (std::uint64_t{64} << 20))), 0);
  ::close(fd);
  const e2e::Outcome got = e2e::Run({{"-i", "in.json"}, std::nullopt, dir.path()});
  const std::string decoded = kPrefix + "syntax error (line 1:1): invalid value " + std::string(1, '\0') + "\n";
  EXPECT_EQ(got.out, "");
  if (e2e::kWebAssembly) {
    // The module's allocator may not take a buffer of more than 2 GiB at
    // all: then it says so, and the read never gets to fail.
    EXPECT_TRUE(got.err == decoded || got.err == "read in.json: out of memory\n") << got.err;
  } else {
    EXPECT_EQ(got.err, decoded);
  }
  EXPECT_EQ(got.status, 1);
}

// Memory may run out at any step of a conversion: every bound on the address
// space, from the least the program starts with up to one under which it
// succeeds, ends with status 0 and the whole document, or with status 1, one
// line naming the lack of memory, no document on standard output, and an
// output file that is untouched (the failure came before it was opened) or
// empty (it came while rendering).
TEST(Huge, RunningOutOfMemoryAnywhereIsAFailure) {
  if (const char* why = WhyNoBoundedAddressSpace()) {
    GTEST_SKIP() << why;
  }
  e2e::TempDir dir;
  e2e::WriteFile(dir.File("in.json"), MidSizedDocument(20000));
  const e2e::Outcome reference = e2e::Run({{"-i", "in.json"}, std::nullopt, dir.path()});
  ASSERT_EQ(reference.status, 0) << reference.err;

  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Known content for the output file, by which a file that was left alone can be told from one
  // that was opened and emptied.
  const std::string kept = "an earlier document";
  // The checks below use the first entry to recognize a failure of the reading, so it must stay
  // first.
  const std::vector<std::string> reasons = {"read in.json: cannot allocate memory\n",
                                            kPrefix + "cannot allocate memory\n", "cannot allocate memory\n"};
  // The least address space in which the program starts at all.
  std::size_t limit = 4 * kMiB;
  // Raises the bound by 1 MiB at a time until --version succeeds. That command needs no input, so
  // its success shows that the program can be loaded and run, and failures under larger bounds
  // belong to the conversion.
  for (;; limit += kMiB) {
    // Ends the search at 1 GiB, so a program that cannot run at all does not keep the loop going.
    ASSERT_LT(limit, 1024 * kMiB) << "the program does not start";
    e2e::Invocation version({"--version"});
    version.address_space = limit;
    if (e2e::Run(version).status == 0) {
      break;
    }
  }
  int failures = 0;
  bool succeeded = false;
  // Climbs by 2 MiB from the least bound that worked, so memory runs out at later and later points
  // of the conversion until one run gets through.
  for (int step = 0; !succeeded; ++step, limit += 2 * kMiB) {
    ASSERT_LT(limit, 4096 * kMiB) << "no bound was enough";
    // Every other run writes to standard output.
    const bool to_file = step % 2 == 0;
    // An earlier run may have emptied the file, so its content is put back before every step.
    e2e::WriteFile(dir.File("out.json"), kept);
    e2e::Invocation invocation({"-i", "in.json"}, std::nullopt, dir.path());
    if (to_file) {
      invocation.args.insert(invocation.args.end(), {"-o", "out.json"});
    }
    invocation.address_space = limit;
    const e2e::Outcome got = e2e::Run(invocation);
    const std::string where = "at " + std::to_string(limit / kMiB) + " MiB";
    // The document is looked for where this step sends it, so the comparison on success is the
    // same for both ways.
    const std::string written = to_file ? e2e::ReadFile(dir.File("out.json")) : got.out;
    ASSERT_TRUE(got.status == 0 || got.status == 1) << where << ": status " << got.status << " " << got.err;
    if (got.status == 0) {
      EXPECT_EQ(got.err, "") << where;
      // A success under a tight bound must give the complete document; a status of 0 with a
      // shortened one would be the worst result.
      EXPECT_EQ(written, reference.out) << where;
      // The first success ends the loop, as the condition is tested again after the continue.
      succeeded = true;
      continue;
    }
    ++failures;
    // All of standard error has to equal one of the reasons, so a message that is cut off, doubled
    // or followed by another fails.
    EXPECT_NE(std::find(reasons.begin(), reasons.end(), got.err), reasons.end()) << where << ": " << got.err;
    if (to_file) {
      EXPECT_EQ(got.out, "") << where;
      // A partly written document would be neither the old content nor empty. Just the first 80
      // bytes are shown if that happens.
      EXPECT_TRUE(written == kept || written.empty()) << where << ": " << written.substr(0, 80);
      if (got.err == reasons[0]) {
        // Reading comes before the output is opened.
        EXPECT_EQ(written, kept) << where;
      }
    } else {
      EXPECT_EQ(got.out, "") << where;
    }
  }
  // If even the smallest bound had been enough, the loop would have shown nothing about running
  // out of memory.
  EXPECT_GT(failures, 0);
}

}  // namespace
