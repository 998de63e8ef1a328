#include "utf8/utf8.h"

namespace utf8 {

Decoded DecodeRune(std::string_view s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  if (b[0] < 0x80) {
    return {b[0], 1};
  }
  const std::size_t len = SequenceLength(b, s.size());
  switch (len) {
    case 2: return {(static_cast<char32_t>(b[0] & 0x1F) << 6) | (b[1] & 0x3F), 2};
    case 3:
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

void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  }
}

std::size_t RuneCount(std::string_view s) {
  std::size_t count = 0;
  while (!s.empty()) {
    s.remove_prefix(DecodeRune(s).size);
    ++count;
  }
  return count;
}

}  // namespace utf8
