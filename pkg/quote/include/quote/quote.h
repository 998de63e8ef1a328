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

// Whether a code point is printable: Unicode's letters, marks, numbers,
// punctuation and symbols (general categories L, M, N, P, S) and the ASCII
// space. Everything else (other spaces, controls, format characters,
// surrogates, private use, unassigned code points) is escaped.
bool IsPrint(char32_t r);

}  // namespace quote
