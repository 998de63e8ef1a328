#include "jsonwrite/jsonwrite.h"

#include <array>
#include <cstdint>

#include "utf8/utf8.h"

namespace jsonwrite {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// 1 for ASCII bytes that need escaping, 2 for bytes that start a multi-byte
// sequence.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) {
    table[static_cast<std::size_t>(c)] = 1;
  }
  table['"'] = 1;
  table['\\'] = 1;
  table['<'] = 1;
  table['>'] = 1;
  table['&'] = 1;
  for (int c = 0x80; c < 0x100; ++c) {
    table[static_cast<std::size_t>(c)] = 2;
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

}  // namespace

bool AppendQuoted(memory::Buffer& out, std::string_view text) {
  // Escapes can make a byte six; room for that is reserved a slice at a
  // time, so a long text never asks for six times its length at once.
  constexpr std::size_t kSlice = std::size_t{1} << 16;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  bool valid = true;
  std::size_t i = 0;
  do {
    const std::size_t end = n - i > kSlice ? i + kSlice : n;
    // A character that starts in the slice may end after it (six more
    // bytes), and the slices at either end carry a quote.
    char* dst = out.Tail((end - i) * 6 + 8);
    char* p = dst;
    if (i == 0) {
      *p++ = '"';
    }
    while (i < end) {
      const unsigned char c = s[i];
      const std::uint8_t cls = kClasses[c];
      if (cls == 0) {
        *p++ = static_cast<char>(c);
        ++i;
        continue;
      }
      if (cls == 1) {
        *p++ = '\\';
        switch (c) {
          case '"': *p++ = '"'; break;
          case '\\': *p++ = '\\'; break;
          case '\b': *p++ = 'b'; break;
          case '\f': *p++ = 'f'; break;
          case '\n': *p++ = 'n'; break;
          case '\r': *p++ = 'r'; break;
          case '\t': *p++ = 't'; break;
          default:
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = kHex[c >> 4];
            *p++ = kHex[c & 0xF];
            break;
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

Writer::Writer(memory::Buffer& out, std::string_view indent) : out_(out), indent_(indent) {
  separator_ = ",\n";
  for (int i = 0; i < 64; ++i) {
    separator_ += indent_;
  }
  empty_.reserve(64);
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
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) {
    return;
  }
  const bool first = empty_.back() != 0;
  empty_.back() = 0;
  Separate(empty_.size(), first);
}

void Writer::BeginObject() {
  BeforeValue();
  out_.Push('{');
  empty_.push_back(1);
}

void Writer::EndObject() {
  const bool was_empty = empty_.back() != 0;
  empty_.pop_back();
  if (!was_empty) {
    Separate(empty_.size(), true);
  }
  out_.Push('}');
}

void Writer::BeginArray() {
  BeforeValue();
  out_.Push('[');
  empty_.push_back(1);
}

void Writer::EndArray() {
  const bool was_empty = empty_.back() != 0;
  empty_.pop_back();
  if (!was_empty) {
    Separate(empty_.size(), true);
  }
  out_.Push(']');
}

bool Writer::Key(std::string_view key) {
  BeforeValue();
  bool valid = AppendQuoted(out_, key);
  out_.Append(": ");
  after_key_ = true;
  return valid;
}

void Writer::RenderedKey(std::string_view quoted) {
  BeforeValue();
  char* p = out_.Tail(quoted.size() + 2);
  __builtin_memcpy(p, quoted.data(), quoted.size());
  p[quoted.size()] = ':';
  p[quoted.size() + 1] = ' ';
  out_.Commit(quoted.size() + 2);
  after_key_ = true;
}

bool Writer::String(std::string_view s) {
  BeforeValue();
  return AppendQuoted(out_, s);
}

void Writer::Bool(bool value) {
  BeforeValue();
  out_.Append(value ? "true" : "false");
}

void Writer::Literal(std::string_view text) {
  BeforeValue();
  out_.Append(text);
}

}  // namespace jsonwrite
