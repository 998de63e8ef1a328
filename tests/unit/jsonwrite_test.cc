// The JSON writer's escaping table and layout rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jsonwrite/jsonwrite.h"
#include "utf8/utf8.h"

namespace {

std::string Quoted(std::string_view s, bool* valid = nullptr) {
  memory::Buffer out;
  bool ok = jsonwrite::AppendQuoted(out, s);
  if (valid != nullptr) {
    *valid = ok;
  }
  return std::string(out.view());
}

TEST(JsonWrite, Escaping) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", "\"plain\""},
           {"\"\\", R"("\"\\")"},
           {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
           {std::string("\x00\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
           {"<>&", R"("\u003c\u003e\u0026")"},
           {"\u2028\u2029", R"("\u2028\u2029")"},
           {"\x7f/é😀\u2027", "\"\x7f/é😀\u2027\""},
       }) {
    bool valid = false;
    EXPECT_EQ(Quoted(c.in, &valid), c.out) << c.in;
    EXPECT_TRUE(valid);
  }
}

TEST(JsonWrite, InvalidBytesBecomeReplacementEscapes) {
  bool valid = true;
  EXPECT_EQ(Quoted("a\xff"
                   "b\xe2\x82",
                   &valid),
            R"("a\ufffdb\ufffd\ufffd")");
  EXPECT_FALSE(valid);
  EXPECT_FALSE(utf8::Valid("\xed\xa0\x80"));
  EXPECT_FALSE(utf8::Valid("\xc0\x80"));
  EXPECT_TRUE(utf8::Valid("\xf4\x8f\xbf\xbf"));
  EXPECT_FALSE(utf8::Valid("\xf4\x90\x80\x80"));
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
  EXPECT_FALSE(w.IsComplete());
  w.EndArray();
  w.EndObject();
  EXPECT_TRUE(w.IsComplete());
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
  memory::Buffer scalar;
  jsonwrite::Writer s(scalar, " ");
  s.String("x");
  EXPECT_TRUE(s.IsComplete());
}

}  // namespace
