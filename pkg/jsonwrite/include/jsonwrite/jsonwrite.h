// A streaming JSON writer: indented output with one unit of indentation per
// level, empty objects and arrays kept on their line, no final line feed,
// and HTML-safe string escaping (<, >, &, U+2028 and U+2029 escaped).
//
// The writer does not reorder anything: callers hand it object members in
// the order they must appear (sorted by key bytes for our documents).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "memory/memory.h"

namespace jsonwrite {

class Writer {
 public:
  explicit Writer(memory::Buffer& out, std::string_view indent = " ");

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // An object member's key; its value follows. Yields false when the key is
  // not valid UTF-8 (the invalid bytes are written as \ufffd).
  bool Key(std::string_view key);
  // A key already quoted and escaped (AppendQuoted), for keys written often.
  void RenderedKey(std::string_view quoted);
  // Yields false when `s` is not valid UTF-8 (the invalid bytes are written
  // as \ufffd).
  bool String(std::string_view s);
  void Bool(bool value);
  // A literal written as given: a number or null.
  void Literal(std::string_view text);

 private:
  void BeforeValue();
  void Separate(std::size_t depth, bool first);

  memory::Buffer& out_;
  std::string indent_;
  std::string separator_;    // ",\n" and the indentation of many levels
  std::vector<char> empty_;  // one entry per open object or array: still empty?
  bool after_key_ = false;
};

// Appends `s` as a quoted, escaped JSON string. Yields false when `s` is not
// valid UTF-8.
bool AppendQuoted(memory::Buffer& out, std::string_view s);

}  // namespace jsonwrite
