/*
 * Turns text or one code point into a quoted literal by sending decoded characters through a
 * shared escaping routine that appends to the output string. That routine takes the active quote
 * mark and the backslash first, then printable characters, and leaves the escapes for the rest.
 * String deals with invalid UTF-8 bytes itself before calling it, so a broken byte and a genuine
 * U+FFFD look different in the result.
 */
#include "quote/quote.h"

#include <algorithm>
#include <iterator>

#include "utf8/utf8.h"

namespace quote {
namespace {

constexpr char kHex[] = "0123456789abcdef";

struct Range {
  char32_t lo;
  char32_t hi;
};

// Unicode's letters, marks, numbers, punctuation and symbols, and the ASCII
// space, as the build wrote them from the Unicode Character Database.
constexpr Range kPrintable[] = {
#include "print_table.inc"
};

bool IsPrint(char32_t r) {
  if (r < 0x80) {
    return r >= 0x20 && r < 0x7F;
  }
  // Finds the first range that starts above r, so the range before it is the one candidate that
  // can hold r. This needs the table sorted by lo and without overlaps.
  const Range* after = std::upper_bound(std::begin(kPrintable), std::end(kPrintable), r,
                                        [](char32_t c, const Range& range) { return c < range.lo; });
  return after != std::begin(kPrintable) && r <= (after - 1)->hi;
}

void AppendEscaped(std::string& out, char32_t r, char quote_char) {
  if (r == static_cast<char32_t>(quote_char) || r == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(r));
    return;
  }
  if (IsPrint(r)) {
    utf8::AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (r < ' ' || r == 0x7F) {
    out += "\\x";
    out.push_back(kHex[(r >> 4) & 0xF]);
    out.push_back(kHex[r & 0xF]);
  } else if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) {
    out += "\\ufffd";
  } else if (r < 0x10000) {
    out += "\\u";
    // Digits go out highest first and keep their leading zeros: U+0600 gives 0, 6, 0, 0.
    for (int shift = 12; shift >= 0; shift -= 4) {
      out.push_back(kHex[(r >> shift) & 0xF]);
    }
  } else {
    out += "\\U";
    for (int shift = 28; shift >= 0; shift -= 4) {
      out.push_back(kHex[(r >> shift) & 0xF]);
    }
  }
}

}  // namespace

std::string String(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    utf8::Decoded d = utf8::DecodeRune(s);
    // A real U+FFFD in the text takes three bytes, so size 1 marks an invalid byte: 0xFF becomes
    // \xff.
    if (d.rune == 0xFFFD && d.size == 1) {
      const auto byte = static_cast<unsigned char>(s[0]);
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      AppendEscaped(out, d.rune, '"');
    }
    s.remove_prefix(d.size);
  }
  out.push_back('"');
  return out;
}

std::string Rune(char32_t r) {
  std::string out = "'";
  AppendEscaped(out, r, '\'');
  out.push_back('\'');
  return out;
}

}  // namespace quote
