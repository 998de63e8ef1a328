// UTF-8 as every text layer of the tool reads it: a byte that starts no
// valid sequence (overlong forms, surrogates and code points past U+10FFFF
// included) is one invalid character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Length of the valid multi-byte sequence at `s` (`n` bytes available), or
// 0 when the bytes there start none. `s[0]` must be 0x80 or above.
inline std::size_t SequenceLength(const unsigned char* s, std::size_t n) {
  const unsigned char b0 = s[0];
  auto cont = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    return cont(1) ? 2 : 0;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2) || (b0 == 0xE0 && s[1] < 0xA0) || (b0 == 0xED && s[1] > 0x9F)) {
      return 0;
    }
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3) || (b0 == 0xF0 && s[1] < 0x90) || (b0 == 0xF4 && s[1] > 0x8F)) {
      return 0;
    }
    return 4;
  }
  return 0;
}

struct Decoded {
  char32_t rune;
  std::size_t size;
};

// The character at the start of `s`, which must not be empty: its code
// point and length, or U+FFFD and length 1 for an invalid byte.
Decoded DecodeRune(std::string_view s);

// Whether all of `s` is valid UTF-8.
bool Valid(std::string_view s);

// The size of the encoding of `r`: 1 to 4 bytes.
constexpr std::size_t EncodedSize(char32_t r) {
  return r < 0x80 ? 1 : r < 0x800 ? 2 : r < 0x10000 ? 3 : 4;
}
// Writes the encoding of `r` (EncodedSize(r) bytes) at `out`; yields its
// size.
std::size_t EncodeRune(char* out, char32_t r);
// Appends the encoding of `r`.
void AppendRune(std::string& out, char32_t r);

// Number of characters in `s`, an invalid byte counting as one.
std::size_t RuneCount(std::string_view s);

// UTF-16, as Windows keeps paths and command lines: an invalid byte
// becomes U+FFFD; an unpaired surrogate read back becomes U+FFFD too.
std::u16string ToUtf16(std::string_view s);
std::string FromUtf16(std::u16string_view s);

}  // namespace utf8
