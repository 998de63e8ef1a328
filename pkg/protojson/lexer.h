// Tokens of a JSON text with one token of look-ahead. The lexer checks that
// tokens come in a valid order (an open-value stack for objects and arrays),
// walks the brackets of an object or array for a visitor of its members or
// elements, and knows byte offsets, lines and columns; it knows nothing of
// messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "failure/failure.h"

namespace protojson::internal {

enum Kind : std::uint16_t {
  kInvalid = 0,
  kEOF = 1 << 0,
  kNull = 1 << 1,
  kBool = 1 << 2,
  kNumber = 1 << 3,
  kString = 1 << 4,
  kName = 1 << 5,
  kObjectOpen = 1 << 6,
  kObjectClose = 1 << 7,
  kArrayOpen = 1 << 8,
  kArrayClose = 1 << 9,
  kComma = 1 << 10,
};

struct Token {
  Kind kind = kInvalid;
  std::size_t pos = 0;
  std::string_view raw;  // the token as written
  // The text of a string or name between its quotes, as written: the
  // decoded text itself unless `escaped`; then Lexer::Text or
  // Lexer::UnescapeInPlace decodes it (into `size` bytes).
  std::string_view str;
  std::size_t size = 0;
  bool escaped = false;
  bool boolean = false;
};

// The size up to which Text()'s buffer is kept for the next text; a larger
// one goes back at the next call.
inline constexpr std::size_t kKeptBuffer = std::size_t{1} << 18;

// How deeply objects may nest: messages within messages, and the brackets
// of a skipped value, which all count.
inline constexpr int kMaxDepth = 10000;

class Lexer {
 public:
  explicit Lexer(std::string_view input) : orig_(input), in_(0) { stack_.reserve(64); }

  // Reads the next token: false means the text failed, and error() says how.
  bool ReadToken(Token& tok);
  // ReadToken where a member's value is due: a string is read without the
  // general dispatch, with the same outcome.
  bool ReadValue(Token& tok);
  // The next token without consuming it; null when the text failed.
  const Token* PeekToken();
  // Whether the next token is null. Looks ahead only when the next byte may
  // start one, which spares the look-ahead after most member names.
  bool NullNext() {
    if (!peeked_ && (in_ >= orig_.size() || orig_[in_] != 'n')) {
      return false;
    }
    return PeekNull();
  }
  const failure::Failure& error() const { return error_; }
  // Keeps `failure` as the error and yields false: for the failures of a
  // visitor, so that one place holds whatever failed.
  bool Fail(failure::Failure failure);

  // An object: its opening brace, each member's key (a kName token) handed
  // to `member(key, expected)`, which reads the value, and the closing
  // brace. An object is one level of the depth budget (kMaxDepth) while it
  // is read; a list of objects adds no level of its own. Yields false when
  // the text or `member` failed, or the budget is spent.
  //
  // `predicted_key()` gives the key the visitor predicts next as it was
  // written where this lexer read it before, quotes included, or nothing:
  // a string without escapes. When the text has those very bytes where a
  // key is due, the key is taken without scanning it, with the same token
  // (the scan of a string reads nothing beyond its closing quote), and
  // `member` is told that the key was the predicted one.
  template <typename PredictedKey, typename Member>
  [[gnu::always_inline]] bool Object(PredictedKey&& predicted_key, Member&& member) {
    if (depth_left_ == 0) {
      return DepthExceeded();
    }
    --depth_left_;
    Token tok;
    if (!Expect(kObjectOpen, tok)) {
      return false;
    }
    for (;;) {
      bool predicted = false;
      if (!ReadMember(tok, predicted_key(), predicted)) {
        return false;
      }
      if (tok.kind == kObjectClose) {
        ++depth_left_;
        return true;
      }
      if (tok.kind != kName) {
        return FailUnexpected(tok);
      }
      if (!member(tok, predicted)) {
        return false;
      }
    }
  }
  // An array: its opening bracket, `element()` for each element, which
  // reads it, and the closing bracket. Yields false when the text or
  // `element` failed.
  template <typename Element>
  [[gnu::always_inline]] bool Array(Element&& element) {
    Token tok;
    if (!Expect(kArrayOpen, tok)) {
      return false;
    }
    for (;;) {
      const Token* next = PeekToken();
      if (next == nullptr) {
        return false;
      }
      if (next->kind == kArrayClose) {
        return ReadToken(tok);
      }
      if (!element()) {
        return false;
      }
    }
  }
  // Skips one value, checking its tokens like any other; each bracket it
  // opens takes a level of the depth budget.
  bool Skip();
  // While a value is skipped, every kProgressTokens tokens `hook(context,
  // pos)` is told the offset of the last token read, and the skip fails
  // (with no failure of its own) when it yields false: for a reader that
  // must learn where the walk is, or stop it, inside a value of any size.
  static constexpr unsigned kProgressTokens = 4096;
  using Progress = bool (*)(void* context, std::size_t pos);
  void OnProgress(Progress hook, void* context) {
    progress_ = hook;
    progress_context_ = context;
  }

  // The decoded text of string or name `token`: its own view of the input,
  // or, when escaped, its decoding in the lexer's buffer, which the next
  // call reuses (and gives back first when it grew past kKeptBuffer).
  std::string_view Text(const Token& token) { return token.escaped ? EscapedText(token) : token.str; }
  // Writes the decoded text of the escaped text of `size` bytes at `begin`
  // of `input`, just past its opening quote, over that escaped form, which
  // is never shorter, and yields it: for a string token that a lexer of
  // `input` read there (and so checked), once nothing reads the input as
  // written any more.
  static std::string_view UnescapeInPlace(char* input, std::size_t begin, std::size_t size);
  // The offset of the input not yet read (a peeked token counts as read).
  std::size_t Offset() const { return in_; }

  // Reading a document's top-level list in stretches, each on its own
  // lexer of the same input. A stretch's lexer starts at `pos`, the opening
  // brace of an element of a list that is a member of the top-level object,
  // standing as a lexer that read the document up to there stands.
  void StartInTopList(std::size_t pos);
  // Whether the next token, peeked, is the opening brace at `pos` of an
  // element of such a list: where a stretch that started there took over.
  bool AtTopListElement(std::size_t pos) const {
    return peeked_ && peek_ok_ && lookahead_.kind == kObjectOpen && lookahead_.pos == pos && stack_.size() == 3 &&
           stack_[0] == kObjectOpen && stack_[1] == kArrayOpen && depth_left_ == kMaxDepth - 1;
  }
  // Goes on from where `stretch`, which started where this lexer stands
  // (AtTopListElement), stopped.
  void Resume(const Lexer& stretch);

  // A syntax or field error at byte `pos` of this lexer's input. A
  // stretch's lexer only says that it failed: its failures are never shown.
  failure::Failure SyntaxError(std::size_t pos, std::string_view detail) const {
    return in_stretch_ ? failure::Failure{} : internal::SyntaxError(orig_, pos, detail);
  }
  failure::Failure FieldError(std::size_t pos, std::string_view detail) const {
    return in_stretch_ ? failure::Failure{} : internal::FieldError(orig_, pos, detail);
  }
  // "unexpected token <tok as written>" at the token.
  failure::Failure UnexpectedToken(const Token& tok) const;

 private:
  // The steps below fill `tok` and yield true, or keep the failure in
  // error_ and yield false.
  bool Next(Token& tok);
  // ReadToken where an object's next member or its closing brace is due:
  // the comma before a member and its key are read without the general
  // dispatch, with the same outcome; a key written as `expected` (see
  // Object) sets `known`.
  bool ReadMember(Token& tok, std::string_view predicted_key, bool& predicted);
  // After the string `tok` where no value may stand: the colon that makes
  // it a member's key (kName), and the white space after it.
  bool TakeColon(Token& tok);
  [[gnu::always_inline]] inline bool ParseNext(Token& tok);
  bool ParseString(std::size_t start, Token& tok);
  // The string from its opening quote at `start` to its closing one at
  // `end`, whose escapes (if `escaped`) save `saved` bytes, as `tok`; reading
  // goes on after its white space.
  [[gnu::always_inline]] inline void TakeString(std::size_t start, std::size_t end, std::size_t saved, bool escaped,
                                                Token& tok);
  // Decodes the escaped text `str` (valid: the lexer read it) into `out`,
  // which may be `str` itself; yields the decoded size.
  static std::size_t Unescape(std::string_view str, char* out);
  bool Consume(Kind kind, std::size_t size, Token& tok);
  bool PeekNull();
  std::string_view EscapedText(const Token& token);
  // The failures, out of the way of the steps that meet them.
  [[gnu::cold, gnu::noinline]] bool FailUnexpected(const Token& tok);
  [[gnu::cold, gnu::noinline]] bool MissingColon();
  [[gnu::cold, gnu::noinline]] bool InvalidValue();
  [[gnu::cold, gnu::noinline]] bool InvalidUtf8(std::size_t start);
  [[gnu::cold, gnu::noinline]] bool InvalidCharacter(std::size_t start, unsigned char c);
  [[gnu::cold, gnu::noinline]] bool InvalidEscape(std::size_t start, std::size_t from, std::size_t size);
  [[gnu::cold, gnu::noinline]] bool UnexpectedEof();
  [[gnu::cold, gnu::noinline]] bool DepthExceeded();
  // Reads the next token into `tok`, which must be of `kind`.
  bool Expect(Kind kind, Token& tok) {
    if (!ReadToken(tok)) {
      return false;
    }
    return tok.kind == kind || FailUnexpected(tok);
  }
  [[gnu::always_inline]] bool IsValueNext() const {
    if (stack_.empty()) {
      return last_ == kInvalid;
    }
    if (stack_.back() == kObjectOpen) {
      return (last_ & kName) != 0;
    }
    return (last_ & (kArrayOpen | kComma)) != 0;
  }
  // Skips white space; on the path of every token, so kept inline in the
  // lexer's own steps whatever the inliner's budget.
  void SkipSpace();
  std::string_view orig_;
  std::size_t in_;  // offset of the unconsumed input
  std::vector<Kind> stack_;
  Kind last_ = kInvalid;
  bool peeked_ = false;
  bool peek_ok_ = false;
  Token lookahead_;
  int depth_left_ = kMaxDepth;
  bool in_stretch_ = false;
  Progress progress_ = nullptr;
  void* progress_context_ = nullptr;
  unsigned progress_left_ = kProgressTokens;
  failure::Failure error_;
  // Text(): the decoding of the last escaped text asked for.
  std::string buffer_;
};

}  // namespace protojson::internal
