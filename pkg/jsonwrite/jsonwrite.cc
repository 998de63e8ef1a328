#include "jsonwrite/jsonwrite.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "utf8/utf8.h"
#include "wordscan/wordscan.h"

namespace jsonwrite {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// What each byte becomes inside a string: 0 for itself; the letter of its
// two-character escape (\" \\ \b \f \n \r \t); 'u' for \u00XX; kMultiByte
// for a byte that starts (or would start) a multi-byte sequence.
constexpr char kMultiByte = 1;
constexpr std::array<char, 256> MakeEscapes() {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) {
    table[static_cast<std::size_t>(c)] = 'u';
  }
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  table['"'] = '"';
  table['\\'] = '\\';
  // HTML-safe: these three never stand raw.
  table['<'] = 'u';
  table['>'] = 'u';
  table['&'] = 'u';
  for (int c = 0x80; c < 0x100; ++c) {
    table[static_cast<std::size_t>(c)] = kMultiByte;
  }
  return table;
}
constexpr std::array<char, 256> kEscapes = MakeEscapes();

// The offset of the first byte among the eight at `p` that kEscapes does not
// leave as it is, or 8 when there is none.
std::size_t PlainPrefix(const unsigned char* p) {
  using namespace wordscan;
  const std::uint64_t word = Load(p);
  return First(Below(word, 0x20) | Equal(word, '"') | Equal(word, '\\') | Equal(word, '<') | Equal(word, '>') |
               Equal(word, '&') | High(word));
}

}  // namespace

namespace {

// Escapes can make a byte six; room for that is reserved a slice at a time,
// so a long text never asks for six times its length at once.
bool AppendQuotedSlices(memory::Buffer& out, std::string_view text, const std::function<void()>* spill) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  bool valid = true;
  std::size_t i = 0;
  do {
    const std::size_t end = n - i > kQuotedSlice ? i + kQuotedSlice : n;
    // A character that starts in the slice may end after it (six more
    // bytes), and the slices at either end carry a quote.
    const std::size_t room = (end - i) * 6 + 8;
    if (spill != nullptr && out.capacity() - out.size() < room) {
      (*spill)();
    }
    char* dst = out.Tail(room);
    char* p = dst;
    if (i == 0) {
      *p++ = '"';
    }
    while (i < end) {
      if (end - i >= wordscan::kWord) {
        // Runs of bytes that stand as they are, eight at a time: the whole
        // word is copied (the room has it), the run kept.
        const std::size_t plain = PlainPrefix(s + i);
        std::memcpy(p, s + i, wordscan::kWord);
        p += plain;
        i += plain;
        if (plain == wordscan::kWord) {
          continue;
        }
      }
      const unsigned char c = s[i];
      const char escape = kEscapes[c];
      if (escape == 0) {
        *p++ = static_cast<char>(c);
        ++i;
        continue;
      }
      if (escape != kMultiByte) {
        *p++ = '\\';
        *p++ = escape;
        if (escape == 'u') {
          *p++ = '0';
          *p++ = '0';
          *p++ = kHex[c >> 4];
          *p++ = kHex[c & 0xF];
        }
        ++i;
        continue;
      }
      std::size_t len = utf8::SequenceLength(s + i, n - i);
      if (len == 0) {
        valid = false;
        for (char e : std::string_view("\\ufffd")) {
          *p++ = e;
        }
        ++i;
        continue;
      }
      if (len == 3 && c == 0xE2 && s[i + 1] == 0x80 && (s[i + 2] == 0xA8 || s[i + 2] == 0xA9)) {
        for (char e : std::string_view(s[i + 2] == 0xA8 ? "\\u2028" : "\\u2029")) {
          *p++ = e;
        }
        i += 3;
        continue;
      }
      for (std::size_t k = 0; k < len; ++k) {
        *p++ = static_cast<char>(s[i + k]);
      }
      i += len;
    }
    if (i == n) {
      *p++ = '"';
    }
    out.Commit(static_cast<std::size_t>(p - dst));
  } while (i < n);
  return valid;
}

}  // namespace

bool AppendQuoted(memory::Buffer& out, std::string_view text) {
  return AppendQuotedSlices(out, text, nullptr);
}

bool AppendQuoted(memory::Buffer& out, std::string_view text, const std::function<void()>& spill) {
  return AppendQuotedSlices(out, text, &spill);
}

Writer::Writer(memory::Buffer& out, std::string_view indent) : out_(out), indent_(indent) {
  separator_ = ",\n";
  for (int i = 0; i < 64; ++i) {
    separator_ += indent_;
  }
  levels_.reserve(64);
}

// The comma (unless `first`), the line feed and the indentation of `depth`.
void Writer::Separate(std::size_t depth, bool first) {
  const std::size_t want = 2 + depth * indent_.size();
  while (separator_.size() < want) {
    separator_ += indent_;
  }
  const std::size_t skip = first ? 1 : 0;
  out_.Append(std::string_view(separator_.data() + skip, want - skip));
}

void Writer::BeforeValue() {
  // One value at the top; in an object, values only after their keys.
  assert(!levels_.empty() || !complete_);
  assert(levels_.empty() || !levels_.back().object || after_key_);
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!levels_.empty()) {
    NextItem();
  }
}

void Writer::AfterValue() {
  complete_ = levels_.empty();
}

void Writer::Begin(bool object) {
  BeforeValue();
  out_.Push(object ? '{' : '[');
  levels_.push_back(Level{object, true});
}

void Writer::End(bool object) {
  assert(!levels_.empty() && levels_.back().object == object && !after_key_);
  const bool was_empty = levels_.back().empty;
  levels_.pop_back();
  if (!was_empty) {
    Separate(levels_.size(), true);
  }
  out_.Push(object ? '}' : ']');
  AfterValue();
}

void Writer::BeginObject() {
  Begin(true);
}

void Writer::EndObject() {
  End(true);
}

void Writer::BeginArray() {
  Begin(false);
}

void Writer::EndArray() {
  End(false);
}

bool Writer::Key(std::string_view key) {
  assert(!levels_.empty() && levels_.back().object && !after_key_);
  NextItem();
  const bool valid = AppendQuoted(out_, key);
  out_.Append(": ");
  after_key_ = true;
  return valid;
}

void Writer::RenderedKey(std::string_view quoted) {
  assert(!levels_.empty() && levels_.back().object && !after_key_);
  NextItem();
  char* p = out_.Tail(quoted.size() + 2);
  __builtin_memcpy(p, quoted.data(), quoted.size());
  p[quoted.size()] = ':';
  p[quoted.size() + 1] = ' ';
  out_.Commit(quoted.size() + 2);
  after_key_ = true;
}

// The separator before an array element or an object member.
void Writer::NextItem() {
  const bool first = levels_.back().empty;
  levels_.back().empty = false;
  Separate(levels_.size(), first);
}

bool Writer::String(std::string_view s) {
  BeforeValue();
  const bool valid = AppendQuoted(out_, s);
  AfterValue();
  return valid;
}

void Writer::Bool(bool value) {
  BeforeValue();
  out_.Append(value ? "true" : "false");
  AfterValue();
}

void Writer::Literal(std::string_view text) {
  BeforeValue();
  out_.Append(text);
  AfterValue();
}

}  // namespace jsonwrite
