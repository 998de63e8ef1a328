// Quoted literals the way users of the original command line see them in
// messages: double-quoted strings and single-quoted characters with
// backslash escapes for quotes, backslashes and non-printable characters.
#pragma once

#include <string>
#include <string_view>

namespace quote {

// `s` as a double-quoted literal. Bytes that are not valid UTF-8 appear as
// \xNN escapes.
std::string String(std::string_view s);

// One character (a code point) as a single-quoted literal.
std::string Rune(char32_t r);

// Decodes one UTF-8 character at the start of `s`. Yields the code point and
// its length, or U+FFFD and length 1 for a byte that starts no valid
// character. `s` must not be empty.
struct Decoded {
  char32_t rune;
  std::size_t size;
};
Decoded DecodeRune(std::string_view s);

// Whether a code point is printable: letters, marks, numbers, punctuation,
// symbols and the ASCII space.
bool IsPrint(char32_t r);

// Appends the UTF-8 encoding of `r`.
void AppendUtf8(std::string& out, char32_t r);

}  // namespace quote
