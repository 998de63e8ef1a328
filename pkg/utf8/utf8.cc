/*
 * Converts between UTF-8, code points and UTF-16, leaving to SequenceLength the decision on what a
 * valid multi-byte sequence is. Decoding consumes at least one byte even for invalid input, which
 * is what makes the counting and UTF-16 loops end. The conversions replace what is invalid by
 * U+FFFD, while Valid reports it.
 */
#include "utf8/utf8.h"

namespace utf8 {

Decoded DecodeRune(std::string_view s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  // Reads the first byte without a length check, so the loops below test for empty text before
  // each call.
  if (b[0] < 0x80) {
    return {b[0], 1};
  }
  const std::size_t len = SequenceLength(b, s.size());
  switch (len) {
    case 2: return {(static_cast<char32_t>(b[0] & 0x1F) << 6) | (b[1] & 0x3F), 2};
    case 3:
      // The bytes E2 82 AC give 0x2000, 0x80 and 0x2C, together U+20AC.
      return {(static_cast<char32_t>(b[0] & 0x0F) << 12) | (static_cast<char32_t>(b[1] & 0x3F) << 6) | (b[2] & 0x3F),
              3};
    case 4:
      return {(static_cast<char32_t>(b[0] & 0x07) << 18) | (static_cast<char32_t>(b[1] & 0x3F) << 12) |
                  (static_cast<char32_t>(b[2] & 0x3F) << 6) | (b[3] & 0x3F),
              4};
    default: return {0xFFFD, 1};
  }
}

bool Valid(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = SequenceLength(s + i, n - i);
    if (len == 0) {
      return false;
    }
    i += len;
  }
  return true;
}

std::size_t EncodeRune(char* out, char32_t r) {
  if (r < 0x80) {
    out[0] = static_cast<char>(r);
    return 1;
  }
  if (r < 0x800) {
    out[0] = static_cast<char>(0xC0 | (r >> 6));
    out[1] = static_cast<char>(0x80 | (r & 0x3F));
    return 2;
  }
  if (r < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (r >> 12));
    out[1] = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (r & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (r >> 18));
  out[1] = static_cast<char>(0x80 | ((r >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (r & 0x3F));
  return 4;
}

void AppendRune(std::string& out, char32_t r) {
  char bytes[4];
  // Four bytes are the longest encoding, so the buffer holds any result of EncodeRune.
  out.append(bytes, EncodeRune(bytes, r));
}

std::size_t RuneCount(std::string_view s) {
  std::size_t count = 0;
  while (!s.empty()) {
    s.remove_prefix(DecodeRune(s).size);
    ++count;
  }
  return count;
}

std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // One unit per byte is enough: one to three bytes give one unit, and four give two.
  out.reserve(s.size());
  while (!s.empty()) {
    const Decoded d = DecodeRune(s);
    s.remove_prefix(d.size);
    if (d.rune >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper part 0x3D and lower ten bits 0x200 give D83D DE00.
      const char32_t v = d.rune - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(d.rune));
    }
  }
  return out;
}

std::string FromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t r = s[i];
    if (r >= 0xD800 && r <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      r = 0x10000 + ((r - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
      // The low surrogate is consumed with its partner; otherwise the next round would take it for
      // an unpaired one.
      ++i;
    } else if (r >= 0xD800 && r <= 0xDFFF) {
      r = 0xFFFD;
    }
    AppendRune(out, r);
  }
  return out;
}

}  // namespace utf8
