#include "quote/quote.h"

#include <array>

#include "utf8/utf8.h"

namespace quote {
namespace {

constexpr char kHex[] = "0123456789abcdef";

struct Range {
  char32_t lo;
  char32_t hi;
};

// Code points outside the printable classes: separators other than the ASCII
// space, format and control characters, private use and non-characters.
constexpr std::array<Range, 17> kNotPrintable = {{
    {0x0000, 0x001F},
    {0x007F, 0x00A0},
    {0x00AD, 0x00AD},
    {0x061C, 0x061C},
    {0x1680, 0x1680},
    {0x180E, 0x180E},
    {0x2000, 0x200F},
    {0x2028, 0x202F},
    {0x205F, 0x206F},
    {0x3000, 0x3000},
    {0xD800, 0xF8FF},
    {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},
    {0xFFFE, 0xFFFF},
    {0xE0000, 0xE007F},
    {0xF0000, 0x10FFFF},
    {0x110000, 0xFFFFFFFF},
}};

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

bool IsPrint(char32_t r) {
  if (r >= 0x20 && r < 0x7F) {
    return true;
  }
  for (const Range& range : kNotPrintable) {
    if (r >= range.lo && r <= range.hi) {
      return false;
    }
  }
  return true;
}

std::string String(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    utf8::Decoded d = utf8::DecodeRune(s);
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
