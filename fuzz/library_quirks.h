// Documents on which protobuf's C++ JSON parser and ours both succeed but
// read differently, by design (see the differential test's list).
#pragma once

#include <string_view>

#include "pkg/protojson/lexer.h"

namespace fuzz {

// The library reads an empty member key as the enclosing message itself.
inline bool LibraryReadsDifferently(std::string_view input) {
  protojson::internal::Lexer lex(input);
  for (;;) {
    protojson::internal::Token tok;
    if (!lex.ReadToken(tok) || tok.kind == protojson::internal::kEOF) {
      return false;
    }
    if (tok.kind == protojson::internal::kName && tok.str.empty()) {
      return true;
    }
  }
}

}  // namespace fuzz
