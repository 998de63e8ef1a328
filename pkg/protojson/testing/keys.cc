// The keys of a JSON text's objects, read with the decoder's own lexer, and
// rows compared with a message tree.
#include <cstddef>

#include "errors.h"
#include "lexer.h"
#include "protojson/protojson_testing.h"

namespace protojson::testing {

namespace {

// Keeps a stack of the open containers and adds each key to the list of the innermost one. For
// {"a":[{"b":1}],"c":2} the stack holds 0, then kArray, then 1 while "b" is read; the two closes
// bring 0 back to the top, so "c" joins "a" and the result is {a, c}, {b}. A key given twice in an
// object is listed twice.
failure::Result<std::vector<std::vector<std::string>>> Keys(std::string_view text) {
  constexpr std::size_t kArray = static_cast<std::size_t>(-1);
  internal::Lexer lex(text);
  std::vector<std::vector<std::string>> objects;
  // Indexes rather than pointers, since `objects` may move its lists as it grows.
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
      // Each opening pushed exactly one entry, arrays included, so either close pops one.
      case internal::kObjectClose:
      case internal::kArrayClose: open.pop_back(); break;
      case internal::kName: objects[open.back()].emplace_back(lex.Text(tok)); break;
      default: break;
    }
  }
}

}  // namespace

failure::Result<std::vector<std::vector<std::string>>> ObjectKeys(std::string_view text) {
  return failure::CatchingOutOfMemory([&] { return Keys(text); }, internal::OutOfMemory);
}

bool SameCells(const Rows& rows, const google::protobuf::Message& document, const RowShape& shape) {
  using google::protobuf::FieldDescriptor;
  // The shape's fields may be of another pool than the document's type:
  // each is found in the message at hand by its name.
  const auto in = [](const google::protobuf::Message& message, const FieldDescriptor* field) {
    return message.GetDescriptor()->FindFieldByName(field->name());
  };
  const auto* reflection = document.GetReflection();
  const FieldDescriptor* list = in(document, shape.list);
  const int n = reflection->FieldSize(document, list);
  if (rows.size() != static_cast<std::size_t>(n) || rows.columns() != shape.columns.size()) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const google::protobuf::Message& element = reflection->GetRepeatedMessage(document, list, i);
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
      // Absent messages on the way read as defaults, as accessors do.
      const google::protobuf::Message* at = &element;
      const auto& path = shape.columns[c];
      for (std::size_t j = 0; j + 1 < path.size(); ++j) {
        at = &at->GetReflection()->GetMessage(*at, in(*at, path[j]));
      }
      const FieldDescriptor* leaf = in(*at, path.back());
      const auto row = static_cast<std::size_t>(i);
      if (leaf->type() == FieldDescriptor::TYPE_BOOL) {
        if (rows.Flag(row, c) != at->GetReflection()->GetBool(*at, leaf)) {
          return false;
        }
      } else if (rows.Cell(row, c) != at->GetReflection()->GetString(*at, leaf)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace protojson::testing
