// Quoted values in messages: exactly Unicode's letters, marks, numbers,
// punctuation and symbols, and the ASCII space, stand as themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "quote/quote.h"
#include "utf8/utf8.h"

namespace {

// Whether each code point is printable, read straight from the data file.
std::vector<bool> PrintableFromData(const std::string& path) {
  std::vector<bool> printable(0x110000, false);
  // C stdio: the C++ library of the WebAssembly build has no file streams.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "r"), &std::fclose);
  if (!in) {
    return printable;
  }
  char buffer[512];
  char32_t first = 0;
  bool in_block = false;
  while (std::fgets(buffer, sizeof buffer, in.get()) != nullptr) {
    const std::string line = buffer;
    const std::size_t a = line.find(';');
    const std::size_t b = line.find(';', a + 1);
    const auto code = static_cast<char32_t>(std::stoul(line.substr(0, a), nullptr, 16));
    const std::string name = line.substr(a + 1, b - a - 1);
    const char category = line[b + 1];
    if (name.ends_with(", First>")) {
      first = code;
      in_block = true;
      continue;
    }
    const char32_t from = in_block ? first : code;
    in_block = false;
    for (char32_t c = from; c <= code; ++c) {
      printable[c] = std::string("LMNPS").find(category) != std::string::npos || c == 0x20;
    }
  }
  return printable;
}

TEST(Quote, EveryCodePointIsPrintableExactlyAsTheDataSays) {
  const std::vector<bool> printable = PrintableFromData(RULESHIFT_UNICODE_DATA_FILE);
  ASSERT_TRUE(printable['A']) << "cannot read " << RULESHIFT_UNICODE_DATA_FILE;
  // A character shows as itself exactly when it is printable (the quote and
  // the backslash are escaped whatever they are).
  int wrong = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c == '\'' || c == '\\') {
      continue;
    }
    std::string itself = "'";
    if (c < 0xD800 || c > 0xDFFF) {
      utf8::AppendRune(itself, c);
    }
    itself += "'";
    const bool shown_as_itself = quote::Rune(c) == itself;
    if (shown_as_itself != printable[c] && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " quoted as " << quote::Rune(c);
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(quote::Rune(0x110000), R"('\ufffd')");
}

TEST(Quote, StringsEscapeWhatIsNotPrintable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "\"plain\""},
      {"a b", "\"a b\""},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\t\a\x01\x7f", R"("\n\t\a\x01\x7f")"},
      {"\xc3\xa9\xe6\x97\xa5", "\"\xc3\xa9\xe6\x97\xa5\""},  // letters
      {"\xc2\xa0", R"("\u00a0")"},                           // no-break space
      {"\xd8\x80\xdb\x9d", R"("\u0600\u06dd")"},             // format characters
      {"\xcd\xb8", R"("\u0378")"},                           // unassigned
      {"\xf0\x9d\x85\xb3", R"("\U0001d173")"},               // musical format character
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},          // a symbol
      {"\xee\x80\x80", R"("\ue000")"},                       // private use
      {"\xff", R"("\xff")"},                                 // not UTF-8
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(quote::String(text), quoted) << quoted;
  }
  EXPECT_EQ(quote::Rune(U'\''), R"('\'')");
  EXPECT_EQ(quote::Rune(0x200B), R"('\u200b')");
}

}  // namespace
