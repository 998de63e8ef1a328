// Quoted literals as messages show them: double-quoted strings and
// single-quoted characters with backslash escapes for quotes, backslashes
// and characters that are not printable. Printable are Unicode's letters,
// marks, numbers, punctuation and symbols (general categories L, M, N, P, S)
// and the ASCII space; everything else (other spaces, controls, format
// characters, surrogates, private use, unassigned code points) is escaped.
#pragma once

#include <string>
#include <string_view>

namespace quote {

// `s` as a double-quoted literal. Bytes that are not valid UTF-8 appear as
// \xNN escapes.
std::string String(std::string_view s);

// One character (a code point) as a single-quoted literal.
std::string Rune(char32_t r);

}  // namespace quote
