// The JSON writer's escaping table and layout rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jsonwrite/jsonwrite.h"

namespace {

std::string Quoted(std::string_view s, bool* valid = nullptr) {
  memory::Buffer out;
  bool ok = jsonwrite::AppendQuoted(out, s);
  if (valid != nullptr) {
    *valid = ok;
  }
  // The copy is needed because the buffer ends with this function.
  return std::string(out.view());
}

TEST(JsonWrite, Escaping) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The control bytes are given with a length, since a plain literal would end at its leading zero
  // byte. U+2027 stands as it is though it differs from the escaped U+2028 only in its last UTF-8
  // byte (a7 against a8), so a match on the first two bytes would fail here.
  for (const Case& c : std::vector<Case>{
           {"plain", "\"plain\""},
           {"\"\\", R"("\"\\")"},
           {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
           {std::string("\x00\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
           {"<>&", R"("\u003c\u003e\u0026")"},
           {"\u2028\u2029", R"("\u2028\u2029")"},
           {"\x7f/é😀\u2027", "\"\x7f/é😀\u2027\""},
       }) {
    // Starts as the opposite of what is expected, so the check passes only if the result was
    // really stored.
    bool valid = false;
    EXPECT_EQ(Quoted(c.in, &valid), c.out) << c.in;
    EXPECT_TRUE(valid);
  }
}

// Runs of bytes that stand as they are go eight at a time: each byte that
// does not is found at every place of a word.
TEST(JsonWrite, EscapesAtEveryPlace) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The expected texts here have no surrounding quotes; the loop adds them after the padding.
  for (const Case& c : std::vector<Case>{
           {"\"", R"(\")"},
           {"\\", R"(\\)"},
           {"\n", R"(\n)"},
           {"\x1f", R"(\u001f)"},
           {"<", R"(\u003c)"},
           {">", R"(\u003e)"},
           {"&", R"(\u0026)"},
           {"é", "é"},
           {"\u2028", R"(\u2028)"},
           {"\xff", R"(\ufffd)"},
           {"\x7f", "\x7f"},
       }) {
    // 0 to 17 puts the byte at each of the eight places in a first and a second word, then at the
    // first two of a third.
    for (std::size_t before = 0; before < 18; ++before) {
      // The tail is empty, shorter than a word, exactly a word, or one byte longer.
      for (std::size_t after : {0, 1, 7, 8, 9}) {
        const std::string a(before, 'a');
        const std::string z(after, 'z');
        std::string in = a;
        in.append(c.in).append(z);
        std::string out = "\"";
        out.append(a).append(c.out).append(z).append("\"");
        EXPECT_EQ(Quoted(in), out) << before << " " << c.out;
      }
    }
  }
}

TEST(JsonWrite, InvalidBytesBecomeReplacementEscapes) {
  bool valid = true;
  // The literal is split because `\xffb` would read the b as another hex digit. The cut-off
  // sequence e2 82 gives two replacements, one for each byte.
  EXPECT_EQ(Quoted("a\xff"
                   "b\xe2\x82",
                   &valid),
            R"("a\ufffdb\ufffd\ufffd")");
  EXPECT_FALSE(valid);
}

TEST(JsonWrite, Layout) {
  memory::Buffer out;
  jsonwrite::Writer w(out, " ");
  w.BeginObject();
  w.Key("a");
  w.BeginArray();
  w.EndArray();
  w.Key("b");
  w.BeginObject();
  w.EndObject();
  w.Key("c");
  w.BeginArray();
  w.String("");
  w.Bool(false);
  // The array and the object around it are both still open here.
  EXPECT_FALSE(w.IsComplete());
  w.EndArray();
  w.EndObject();
  EXPECT_TRUE(w.IsComplete());
  // Empty containers close on the same line; others put each item on its own line, one indent per
  // open level, with the comma ending the line before.
  EXPECT_EQ(out.view(), "{\n \"a\": [],\n \"b\": {},\n \"c\": [\n  \"\",\n  false\n ]\n}");
}

TEST(JsonWrite, CompleteOnlyAfterOneWholeValue) {
  memory::Buffer out;
  jsonwrite::Writer w(out, " ");
  EXPECT_FALSE(w.IsComplete());
  w.BeginObject();
  EXPECT_FALSE(w.IsComplete());
  w.EndObject();
  EXPECT_TRUE(w.IsComplete());
  // A scalar at the top is a whole value by itself, with nothing to close.
  memory::Buffer scalar;
  jsonwrite::Writer s(scalar, " ");
  s.String("x");
  EXPECT_TRUE(s.IsComplete());
}

}  // namespace

// Whether the writer checks its callers: assertions are on in a build
// without NDEBUG (the sanitized Debug build of the tests).
#ifdef NDEBUG
constexpr bool kWriterChecksCallers = false;
#else
constexpr bool kWriterChecksCallers = true;
#endif

// Runs `misuse` on a writer of a fresh buffer.
void MisuseAFreshWriter(void (*misuse)(jsonwrite::Writer&)) {
  // Buffer and writer are made inside the call, so no case sees what another has written.
  memory::Buffer out;
  jsonwrite::Writer writer(out);
  misuse(writer);
}

// Each misuse stops the program at the writer's check, in the Debug build.
TEST(WriterDeathTest, MisuseIsCaught) {
  // Without assertions a misuse would return normally and the death expectations would fail.
  if (!kWriterChecksCallers) {
    GTEST_SKIP() << "the writer's checks are assertions, off in this optimised build";
  }
  struct Case {
    const char* name;
    void (*misuse)(jsonwrite::Writer&);
  };
  // Only the last call of each case is wrong; those before it are valid and bring the writer into
  // the state under test. In `close_after_key`, for example, the object is open but its key still
  // awaits a value.
  const Case cases[] = {
      {"second_top_level_value",
       [](jsonwrite::Writer& w) {
         w.Bool(true);
         w.Bool(false);
       }},
      {"value_without_key",
       [](jsonwrite::Writer& w) {
         w.BeginObject();
         w.Bool(true);
       }},
      {"key_outside_object",
       [](jsonwrite::Writer& w) {
         w.BeginArray();
         (void)w.Key("k");
       }},
      {"key_at_top", [](jsonwrite::Writer& w) { (void)w.Key("k"); }},
      {"two_keys",
       [](jsonwrite::Writer& w) {
         w.BeginObject();
         (void)w.Key("a");
         (void)w.Key("b");
       }},
      {"rendered_key_outside_object",
       [](jsonwrite::Writer& w) {
         w.BeginArray();
         w.RenderedKey("\"k\"");
       }},
      {"close_without_open", [](jsonwrite::Writer& w) { w.EndObject(); }},
      {"close_the_other_kind",
       [](jsonwrite::Writer& w) {
         w.BeginArray();
         w.EndObject();
       }},
      {"close_after_key",
       [](jsonwrite::Writer& w) {
         w.BeginObject();
         (void)w.Key("k");
         w.EndObject();
       }},
  };
  // In this style each death check starts the test program anew and runs this test again up to
  // that check, so the cases must come in the same order every time.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    // The second argument is a pattern looked for in what the dying process writes to stderr, so a
    // crash without the assertion's message does not pass.
    EXPECT_DEATH_IF_SUPPORTED(MisuseAFreshWriter(c.misuse), "Assertion") << c.name;
  }
}
