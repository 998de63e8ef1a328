// The keys of a JSON text's objects, read with the decoder's own lexer.
#include <cstddef>

#include "errors.h"
#include "lexer.h"
#include "protojson/protojson.h"

namespace protojson {

namespace {

failure::Result<std::vector<std::vector<std::string>>> Keys(std::string_view text) {
  constexpr std::size_t kArray = static_cast<std::size_t>(-1);
  internal::Lexer lex(text);
  std::vector<std::vector<std::string>> objects;
  std::vector<std::size_t> open;  // the object of each open container; kArray for arrays
  for (;;) {
    internal::Token tok;
    if (!lex.ReadToken(tok)) {
      return std::unexpected(lex.error());
    }
    switch (tok.kind) {
      case internal::kEOF: return objects;
      case internal::kObjectOpen:
        open.push_back(objects.size());
        objects.emplace_back();
        break;
      case internal::kArrayOpen: open.push_back(kArray); break;
      case internal::kObjectClose:
      case internal::kArrayClose: open.pop_back(); break;
      case internal::kName: objects[open.back()].emplace_back(tok.str); break;
      default: break;
    }
  }
}

}  // namespace

failure::Result<std::vector<std::vector<std::string>>> ObjectKeys(std::string_view text) {
  return failure::CatchingOutOfMemory([&] { return Keys(text); }, internal::OutOfMemory);
}

}  // namespace protojson
