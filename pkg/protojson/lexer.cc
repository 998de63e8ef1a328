#include "lexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "quote/quote.h"
#include "utf8/utf8.h"
#include "wordscan/wordscan.h"

namespace protojson::internal {
namespace {

constexpr std::uint16_t kScalar = kNull | kBool | kNumber | kString;

// Bytes that a string holds as they are: printable ASCII other than the
// quote and the backslash.
constexpr std::array<std::uint8_t, 256> MakePlain() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) {
    table[static_cast<std::size_t>(c)] = 1;
  }
  table['"'] = 0;
  table['\\'] = 0;
  return table;
}
constexpr std::array<std::uint8_t, 256> kPlain = MakePlain();

// The offset of the first byte among the eight at `p` that a string does
// not hold as it is (a quote, a backslash, a control byte or a byte of a
// multi-byte character), or 8 when there is none.
std::size_t PlainPrefix(const char* p) {
  using namespace wordscan;
  const std::uint64_t word = Load(p);
  return First(Below(word, 0x20) | Equal(word, '"') | Equal(word, '\\') | High(word));
}

// Whether `c` continues a literal or a number, rather than ending it.
bool ContinuesWord(char c) {
  return c == '-' || c == '+' || c == '.' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of `word` at the start of `s` when a delimiter or the end follows.
std::size_t MatchWithDelim(std::string_view word, std::string_view s) {
  if (!s.starts_with(word)) {
    return 0;
  }
  if (word.size() < s.size() && ContinuesWord(s[word.size()])) {
    return 0;
  }
  return word.size();
}

// Length of the number at the start of `input`, or 0. Follows the JSON
// number grammar: an exponent marker needs at least one digit after its
// optional sign, so "1e" and "1e+" start no token.
std::size_t ParseNumber(std::string_view input) {
  std::string_view s = input;
  std::size_t n = 0;
  if (s.empty()) {
    return 0;
  }
  if (s[0] == '-') {
    s.remove_prefix(1);
    ++n;
    if (s.empty()) {
      return 0;
    }
  }
  if (s[0] == '0') {
    s.remove_prefix(1);
    ++n;
  } else if (s[0] >= '1' && s[0] <= '9') {
    s.remove_prefix(1);
    ++n;
    while (!s.empty() && IsDigit(s[0])) {
      s.remove_prefix(1);
      ++n;
    }
  } else {
    return 0;
  }
  if (s.size() >= 2 && s[0] == '.' && IsDigit(s[1])) {
    s.remove_prefix(2);
    n += 2;
    while (!s.empty() && IsDigit(s[0])) {
      s.remove_prefix(1);
      ++n;
    }
  }
  if (!s.empty() && (s[0] == 'e' || s[0] == 'E')) {
    s.remove_prefix(1);
    ++n;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      s.remove_prefix(1);
      ++n;
    }
    if (s.empty() || !IsDigit(s[0])) {
      return 0;
    }
    while (!s.empty() && IsDigit(s[0])) {
      s.remove_prefix(1);
      ++n;
    }
  }
  if (n < input.size() && ContinuesWord(input[n])) {
    return 0;
  }
  return n;
}

// The text that starts no token, as the message shows it: a run of up to 32
// identifier-like characters, or else one character (one byte if invalid).
std::string_view InvalidText(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && n < 32 && ContinuesWord(s[n])) {
    ++n;
  }
  if (n > 0) {
    return s.substr(0, n);
  }
  return s.substr(0, utf8::DecodeRune(s).size);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The four hexadecimal digits at `s`, or -1.
int Hex4(const char* s) {
  int v = 0;
  for (int i = 0; i < 4; ++i) {
    int h = HexValue(s[i]);
    if (h < 0) {
      return -1;
    }
    v = v * 16 + h;
  }
  return v;
}

}  // namespace

[[gnu::always_inline]] inline void Lexer::SkipSpace() {
  const char* s = orig_.data();
  const std::size_t n = orig_.size();
  std::size_t at = in_;
  while (at < n) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c > ' ') {
      break;
    }
    if (c == ' ' && n - at >= wordscan::kWord) {
      // Indentation: blanks eight at a time.
      at += wordscan::First(wordscan::Other(wordscan::Load(s + at), ' '));
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++at;
    } else {
      break;
    }
  }
  in_ = at;
}

failure::Failure Lexer::UnexpectedToken(const Token& tok) const {
  return SyntaxError(tok.pos, "unexpected token " + std::string(tok.raw));
}

bool Lexer::ReadToken(Token& tok) {
  if (peeked_) {
    peeked_ = false;
    tok = lookahead_;
    return peek_ok_;
  }
  return Next(tok);
}

bool Lexer::TakeColon(Token& tok) {
  if (in_ >= orig_.size()) {
    return UnexpectedEof();
  }
  if (orig_[in_] != ':') {
    return MissingColon();
  }
  tok.kind = kName;
  ++in_;
  SkipSpace();
  return true;
}

bool Lexer::ReadMember(Token& tok, std::string_view predicted_key, bool& predicted) {
  if (!peeked_ && !stack_.empty() && stack_.back() == kObjectOpen) {
    SkipSpace();
    const char* s = orig_.data();
    const std::size_t n = orig_.size();
    // The comma after a value, as Next takes it.
    if (in_ < n && s[in_] == ',' && (last_ & (kScalar | kObjectClose | kArrayClose)) != 0) {
      last_ = kComma;
      ++in_;
      SkipSpace();
    }
    // A key, as Next takes a string where no value may stand.
    if (in_ < n && s[in_] == '"' && (last_ & (kObjectOpen | kComma)) != 0) {
      if (!predicted_key.empty() && n - in_ >= predicted_key.size() &&
          wordscan::Same(s + in_, predicted_key.data(), predicted_key.size())) {
        // The string ParseString would find there, without escapes.
        TakeString(in_, in_ + predicted_key.size() - 1, 0, false, tok);
        predicted = true;
      } else if (!ParseString(in_, tok)) {
        return false;
      }
      if (!TakeColon(tok)) {
        return false;
      }
      last_ = kName;
      return true;
    }
  }
  return ReadToken(tok);
}

bool Lexer::ReadValue(Token& tok) {
  // A string after a key, as Next takes it.
  if (!peeked_ && last_ == kName && in_ < orig_.size() && orig_[in_] == '"') {
    if (!ParseString(in_, tok)) {
      return false;
    }
    last_ = kString;
    return true;
  }
  return ReadToken(tok);
}

const Token* Lexer::PeekToken() {
  if (!peeked_) {
    peek_ok_ = Next(lookahead_);
    if (!peek_ok_) {
      last_ = kInvalid;
    }
    peeked_ = true;
  }
  return peek_ok_ ? &lookahead_ : nullptr;
}

bool Lexer::PeekNull() {
  const Token* next = PeekToken();
  return next != nullptr && next->kind == kNull;
}

bool Lexer::Fail(failure::Failure failure) {
  error_ = std::move(failure);
  return false;
}

bool Lexer::FailUnexpected(const Token& tok) {
  return Fail(UnexpectedToken(tok));
}

bool Lexer::MissingColon() {
  std::string shown;
  utf8::AppendRune(shown, static_cast<unsigned char>(orig_[in_]));
  return Fail(SyntaxError(in_, "unexpected character " + shown + ", missing \":\" after field name"));
}

bool Lexer::InvalidValue() {
  return Fail(SyntaxError(in_, "invalid value " + std::string(InvalidText(orig_.substr(in_)))));
}

bool Lexer::InvalidUtf8(std::size_t start) {
  return Fail(SyntaxError(start, "invalid UTF-8 in string"));
}

bool Lexer::InvalidCharacter(std::size_t start, unsigned char c) {
  return Fail(SyntaxError(start, "invalid character " + quote::Rune(c) + " in string"));
}

bool Lexer::InvalidEscape(std::size_t start, std::size_t from, std::size_t size) {
  return Fail(SyntaxError(start, "invalid escape code " + quote::String(orig_.substr(from, size)) + " in string"));
}

bool Lexer::UnexpectedEof() {
  return Fail(WithoutPosition("unexpected EOF"));
}

bool Lexer::DepthExceeded() {
  return Fail(WithoutPosition("exceeded max recursion depth"));
}

bool Lexer::Skip() {
  int open = 0;
  for (;;) {
    Token tok;
    if (!ReadToken(tok)) {
      return false;
    }
    if (progress_ != nullptr && --progress_left_ == 0) {
      progress_left_ = kProgressTokens;
      if (!progress_(progress_context_, tok.pos)) {
        return Fail(failure::Failure{});
      }
    }
    switch (tok.kind) {
      case kObjectClose:
      case kArrayClose: --open; break;
      case kObjectOpen:
      case kArrayOpen:
        ++open;
        if (open > depth_left_) {
          return DepthExceeded();
        }
        break;
      case kEOF: return UnexpectedEof();
      default: break;
    }
    if (open == 0) {
      return true;
    }
  }
}

bool Lexer::Consume(Kind kind, std::size_t size, Token& tok) {
  tok.kind = kind;
  tok.pos = in_;
  tok.raw = std::string_view(orig_.data() + in_, size);
  in_ += size;
  SkipSpace();
  return true;
}

bool Lexer::Next(Token& tok) {
  for (;;) {
    if (!ParseNext(tok)) {
      return false;
    }
    switch (tok.kind) {
      case kEOF:
        if (!stack_.empty()) {
          return UnexpectedEof();
        }
        break;
      case kNull:
      case kBool:
      case kNumber:
        if (!IsValueNext()) {
          return FailUnexpected(tok);
        }
        break;
      case kString:
        if (IsValueNext()) {
          break;
        }
        // A string where no value may stand is a member key.
        if ((last_ & (kObjectOpen | kComma)) == 0) {
          return FailUnexpected(tok);
        }
        if (!TakeColon(tok)) {
          return false;
        }
        break;
      case kObjectOpen:
      case kArrayOpen:
        if (!IsValueNext()) {
          return FailUnexpected(tok);
        }
        stack_.push_back(tok.kind);
        break;
      case kObjectClose:
        if (stack_.empty() || (last_ & (kName | kComma)) != 0 || stack_.back() != kObjectOpen) {
          return FailUnexpected(tok);
        }
        stack_.pop_back();
        break;
      case kArrayClose:
        if (stack_.empty() || last_ == kComma || stack_.back() != kArrayOpen) {
          return FailUnexpected(tok);
        }
        stack_.pop_back();
        break;
      case kComma:
        if (stack_.empty() || (last_ & (kScalar | kObjectClose | kArrayClose)) == 0) {
          return FailUnexpected(tok);
        }
        break;
      default: break;
    }
    last_ = tok.kind;
    if (tok.kind != kComma) {
      return true;
    }
  }
}

bool Lexer::ParseNext(Token& tok) {
  SkipSpace();
  const std::string_view rest(orig_.data() + in_, orig_.size() - in_);
  if (rest.empty()) {
    return Consume(kEOF, 0, tok);
  }
  switch (rest[0]) {
    case '"': return ParseString(in_, tok);
    case '{': return Consume(kObjectOpen, 1, tok);
    case '}': return Consume(kObjectClose, 1, tok);
    case '[': return Consume(kArrayOpen, 1, tok);
    case ']': return Consume(kArrayClose, 1, tok);
    case ',': return Consume(kComma, 1, tok);
    case 'n':
      if (std::size_t n = MatchWithDelim("null", rest)) {
        return Consume(kNull, n, tok);
      }
      break;
    case 't':
      if (std::size_t n = MatchWithDelim("true", rest)) {
        Consume(kBool, n, tok);
        tok.boolean = true;
        return true;
      }
      break;
    case 'f':
      if (std::size_t n = MatchWithDelim("false", rest)) {
        Consume(kBool, n, tok);
        tok.boolean = false;
        return true;
      }
      break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      if (std::size_t n = ParseNumber(rest)) {
        return Consume(kNumber, n, tok);
      }
      break;
    default: break;
  }
  return InvalidValue();
}

void Lexer::TakeString(std::size_t start, std::size_t end, std::size_t saved, bool escaped, Token& tok) {
  const char* s = orig_.data();
  tok.kind = kString;
  tok.pos = start;
  tok.raw = std::string_view(s + start, end + 1 - start);
  tok.str = std::string_view(s + start + 1, end - start - 1);
  tok.size = tok.str.size() - saved;
  tok.escaped = escaped;
  in_ = end + 1;
  SkipSpace();
}

// Checks a string and counts its decoded size; decoding waits until a reader
// asks (Text, UnescapeInPlace), so a text nobody keeps is never copied.
bool Lexer::ParseString(std::size_t start, Token& tok) {
  const char* s = orig_.data();
  const std::size_t n = orig_.size();
  std::size_t i = start + 1;
  std::size_t saved = 0;  // bytes that escapes save: written size - decoded size
  bool escaped = false;
  for (;;) {
    // Runs of plain ASCII are the common case: eight bytes at a time, the
    // last few one by one.
    while (n - i >= wordscan::kWord) {
      const std::size_t plain = PlainPrefix(s + i);
      i += plain;
      if (plain < wordscan::kWord) {
        break;
      }
    }
    while (i < n && kPlain[static_cast<unsigned char>(s[i])] != 0) {
      ++i;
    }
    if (i >= n) {
      return UnexpectedEof();
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"') {
      TakeString(start, i, saved, escaped, tok);
      return true;
    }
    if (c >= 0x80) {
      const std::size_t len = utf8::SequenceLength(reinterpret_cast<const unsigned char*>(s + i), n - i);
      if (len == 0) {
        return InvalidUtf8(start);
      }
      i += len;
      continue;
    }
    if (c < 0x20) {
      return InvalidCharacter(start, c);
    }
    // A backslash.
    if (n - i < 2) {
      return UnexpectedEof();
    }
    escaped = true;
    switch (s[i + 1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        i += 2;
        saved += 1;
        continue;
      case 'u': {
        if (n - i < 6) {
          return UnexpectedEof();
        }
        const int v = Hex4(s + i + 2);
        if (v < 0) {
          return InvalidEscape(start, i, 6);
        }
        i += 6;
        if (v >= 0xD800 && v <= 0xDFFF) {
          if (n - i < 6) {
            return UnexpectedEof();
          }
          const int low = Hex4(s + i + 2);
          const bool paired = v <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
          if (s[i] != '\\' || s[i + 1] != 'u' || !paired) {
            return InvalidEscape(start, i, 6);
          }
          i += 6;
          // A pair is one character past U+FFFF.
          saved += 12 - utf8::EncodedSize(0x10000);
        } else {
          saved += 6 - utf8::EncodedSize(static_cast<char32_t>(v));
        }
        continue;
      }
      default: return InvalidEscape(start, i, 2);
    }
  }
}

std::size_t Lexer::Unescape(std::string_view str, char* out) {
  const char* s = str.data();
  const std::size_t n = str.size();
  std::size_t i = 0;
  std::size_t o = 0;
  // Never ahead of the reading: every escape is longer than its decoding.
  const auto put = [&](char c) { out[o++] = c; };
  while (i < n) {
    // Plain bytes up to the next escape: short runs are the common case.
    if (s[i] != '\\') {
      const char* escape = static_cast<const char*>(std::memchr(s + i, '\\', n - i));
      const std::size_t run = escape == nullptr ? n - i : static_cast<std::size_t>(escape - (s + i));
      if (run < 32) {
        for (std::size_t k = 0; k < run; ++k) {
          out[o + k] = s[i + k];
        }
      } else if (out + o != s + i) {
        std::memmove(out + o, s + i, run);
      }
      o += run;
      i += run;
      continue;
    }
    const char e = s[i + 1];
    switch (e) {
      case 'b': put('\b'); break;
      case 'f': put('\f'); break;
      case 'n': put('\n'); break;
      case 'r': put('\r'); break;
      case 't': put('\t'); break;
      case 'u': {
        auto r = static_cast<char32_t>(Hex4(s + i + 2));
        i += 6;
        if (r >= 0xD800 && r <= 0xDBFF) {
          r = 0x10000 + ((r - 0xD800) << 10) + (static_cast<char32_t>(Hex4(s + i + 2)) - 0xDC00);
          i += 6;
        }
        // Six bytes or twelve become at most four, written from the start.
        o += utf8::EncodeRune(out + o, r);
        continue;
      }
      default: put(e); break;  // '"', '\\' and '/'
    }
    i += 2;
  }
  return o;
}

std::string_view Lexer::EscapedText(const Token& token) {
  if (buffer_.capacity() > kKeptBuffer) {
    std::string().swap(buffer_);
  }
  buffer_.resize(token.size);
  return {buffer_.data(), Unescape(token.str, buffer_.data())};
}

void Lexer::StartInTopList(std::size_t pos) {
  in_stretch_ = true;
  in_ = pos;
  stack_.assign({kObjectOpen, kArrayOpen});
  last_ = kComma;
  peeked_ = false;
  depth_left_ = kMaxDepth - 1;
}

void Lexer::Resume(const Lexer& stretch) {
  in_ = stretch.in_;
  stack_ = stretch.stack_;
  last_ = stretch.last_;
  peeked_ = stretch.peeked_;
  peek_ok_ = stretch.peek_ok_;
  lookahead_ = stretch.lookahead_;
  depth_left_ = stretch.depth_left_;
}

std::string_view Lexer::UnescapeInPlace(char* input, std::size_t begin, std::size_t size) {
  char* at = input + begin;
  return {at, Unescape(std::string_view(at, size), at)};
}

}  // namespace protojson::internal
