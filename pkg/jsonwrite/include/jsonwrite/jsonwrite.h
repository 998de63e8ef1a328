// A streaming JSON writer: indented output with one unit of indentation per
// level, empty objects and arrays kept on their line, no final line feed,
// and HTML-safe string escaping (<, >, &, U+2028 and U+2029 escaped).
//
// The writer does not reorder anything: callers hand it object members in
// the order they must appear (sorted by key bytes for our documents). It
// checks its callers: an End that does not match its Begin, a key outside an
// object, a value without its key or a second value at the top fail an
// assertion, and IsComplete tells whether one whole value was written.
#pragma once

#include <functional>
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

  // Whether exactly one whole value has been written, every object and
  // array closed.
  bool IsComplete() const { return complete_ && levels_.empty(); }

 private:
  struct Level {
    bool object;
    bool empty;
  };
  void Begin(bool object);
  void End(bool object);
  void NextItem();
  void BeforeValue();
  void AfterValue();
  void Separate(std::size_t depth, bool first);

  memory::Buffer& out_;
  std::string indent_;
  std::string separator_;      // ",\n" and the indentation of many levels
  std::vector<Level> levels_;  // the open objects and arrays
  bool after_key_ = false;
  bool complete_ = false;
};

// Appends `s` as a quoted, escaped JSON string. Yields false when `s` is not
// valid UTF-8.
bool AppendQuoted(memory::Buffer& out, std::string_view s);

// AppendQuoted escapes a text this many bytes at a time, and one such slice,
// with the quotes, takes at most kQuotedSliceRoom bytes.
inline constexpr std::size_t kQuotedSlice = std::size_t{1} << 16;
inline constexpr std::size_t kQuotedSliceRoom = kQuotedSlice * 6 + 8;

// AppendQuoted for a writer that empties `out` as it goes: before a slice
// for which `out` has less than kQuotedSliceRoom of room, `spill()` is
// called, which must empty it (Buffer::Clear) so that nothing is allocated.
bool AppendQuoted(memory::Buffer& out, std::string_view s, const std::function<void()>& spill);

}  // namespace jsonwrite
