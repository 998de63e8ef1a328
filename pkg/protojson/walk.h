// The decoder's one walk over a document: the lexer's tokens against the
// tables of the message types, in one forward pass. Every rule of
// acceptance and every failure is decided here; what a value becomes is the
// sink's business (a message tree, or rows of cells).
//
// A sink provides, for its handle `Ref` of a message being filled:
//   Ref Root();
//   Ref Child(Ref parent, const Field& field);     // a singular message field
//   Ref Element(Ref parent, const Field& field);   // a new element of a list
//   void EndElement(Ref parent, const Field& field, std::size_t end);
//   void Text(Ref message, const Field& field, const Token& token, Lexer& lexer);
//   void Flag(Ref message, const Field& field, bool value);
// and may provide
//   bool TakeOver(Ref parent, const Field& field, Lexer& lexer);
// asked before each element of a list of messages: true when the sink has
// the elements from there on already, read by a walk of a stretch, and
// `lexer` now stands where that walk stopped.
// Text and Flag receive list elements too (Field::repeated tells). A sink
// reads the text with lexer.Text(token), or, for an escaped text it keeps,
// decodes it once every walk of the input has ended
// (Lexer::UnescapeInPlace); a text no sink reads is checked and never
// decoded.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "errors.h"
#include "kinds.h"
#include "lexer.h"
#include "wordscan/wordscan.h"

namespace protojson::internal {

// One field as the walk reads it.
struct Field {
  const google::protobuf::FieldDescriptor* descriptor = nullptr;
  std::string json_name;
  std::string name;
  int index = 0;
  FieldKind kind = FieldKind::kOther;
  bool repeated = false;
};

// The fields of one message type, looked up as the mapping says: JSON names
// first, then field names. Each walk has tables of its own (Tables), which
// it changes as it reads: what a field's message type is found as, and
// which member came next.
struct Table {
  const google::protobuf::Descriptor* descriptor = nullptr;
  std::vector<Field> fields;  // by index
  // The tables of the message types the fields hold, by index, found once.
  std::vector<Table*> children;
  // The member that came next the last time, after each field (at its
  // index + 1; at 0, an object's first member): its key as written, quotes
  // included, and its field. The objects of a list mostly give their
  // members in one order, so a key is mostly the one named here, which the
  // lexer then matches as written and the walk need not look up.
  struct Next {
    std::string quoted;
    const Field* field = nullptr;
  };
  std::vector<Next> next;

  const Field* Find(std::string_view key) const {
    for (const Field& f : fields) {
      if (SameKey(f.json_name, key)) {
        return &f;
      }
    }
    for (const Field& f : fields) {
      if (SameKey(f.name, key)) {
        return &f;
      }
    }
    return nullptr;
  }

 private:
  static bool SameKey(std::string_view name, std::string_view key) {
    return name.size() == key.size() && wordscan::Same(name.data(), key.data(), key.size());
  }
};

// The tables of one walk, made from the descriptors as the walk meets them,
// and its alone: nothing else reads or writes them.
class Tables {
 public:
  Table& Of(const google::protobuf::Descriptor* descriptor) {
    auto [it, added] = by_type_.try_emplace(descriptor, nullptr);
    if (added) {
      Table& table = storage_.emplace_back();
      it->second = &table;
      table.descriptor = descriptor;
      table.children.resize(static_cast<std::size_t>(descriptor->field_count()));
      table.next.resize(static_cast<std::size_t>(descriptor->field_count()) + 1);
      for (int i = 0; i < descriptor->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* f = descriptor->field(i);
        table.fields.push_back(Field{f, f->json_name(), f->name(), i, KindOf(f), f->is_repeated()});
      }
    }
    return *it->second;
  }
  // The table of the message type that `field` of `parent` holds.
  Table& Child(Table& parent, const Field& field) {
    Table*& slot = parent.children[static_cast<std::size_t>(field.index)];
    if (slot == nullptr) {
      slot = &Of(field.descriptor->message_type());
    }
    return *slot;
  }

 private:
  std::unordered_map<const google::protobuf::Descriptor*, Table*> by_type_;
  std::deque<Table> storage_;
};

// Which fields an object has given so far, by index.
class SeenFields {
 public:
  explicit SeenFields(std::size_t count) {
    if (count > 64) {
      more_.resize(count);
    }
  }
  // Marks the field; yields false when it was marked already.
  bool Mark(int index) {
    if (more_.empty()) {
      const std::uint64_t bit = std::uint64_t{1} << index;
      const bool fresh = (bits_ & bit) == 0;
      bits_ |= bit;
      return fresh;
    }
    const bool fresh = !more_[static_cast<std::size_t>(index)];
    more_[static_cast<std::size_t>(index)] = true;
    return fresh;
  }

 private:
  std::uint64_t bits_ = 0;
  std::vector<bool> more_;
};

template <typename Sink>
class Walk {
 public:
  using Ref = typename Sink::Ref;

  // Bracketed keys are looked up in what `registry` yields, asked only when
  // a key needs it; without one, in the pool of the message being read.
  using Registry = const google::protobuf::DescriptorPool* (*)();
  Walk(std::string_view input, Sink& sink, Registry registry = nullptr)
      : lex_(input), sink_(sink), registry_(registry) {}

  // The whole input as one message of type `type`, then the end of input.
  failure::Status Document(const google::protobuf::Descriptor* type) {
    Token tok;
    if (!MessageValue(tables_.Of(type), sink_.Root()) || !lex_.ReadToken(tok)) {
      return std::unexpected(lex_.error());
    }
    if (tok.kind != kEOF) {
      return std::unexpected(lex_.UnexpectedToken(tok));
    }
    return {};
  }

  // Reads the elements of `list`, a list of messages in the document's
  // message of type `type`, from the element that begins at `begin` until
  // the list's closing bracket, the first element that begins at or past
  // `end`, or the first element before which `full(pos)` is true, its
  // opening brace being at `pos`; stopping early when `stop` is set. Yields
  // false when the text failed or the walk stopped; the lexer then stands
  // nowhere in particular.
  template <typename Full>
  bool Stretch(const google::protobuf::Descriptor* type, const google::protobuf::FieldDescriptor* list,
               std::size_t begin, std::size_t end, const std::atomic<bool>& stop, Full&& full) {
    lex_.StartInTopList(begin);
    Table& document = tables_.Of(type);
    const Field& field = document.fields[static_cast<std::size_t>(list->index())];
    const Ref ref = sink_.Root();
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) {
        return false;
      }
      const Token* next = lex_.PeekToken();
      if (next == nullptr) {
        return false;
      }
      if (next->kind == kArrayClose || (next->kind == kObjectOpen && (next->pos >= end || full(next->pos)))) {
        return true;
      }
      if (!Element(document, field, ref)) {
        return false;
      }
    }
  }
  const Lexer& lexer() const { return lex_; }
  Lexer& lexer() { return lex_; }

 private:
  // The steps below yield false on failure, which the lexer keeps with its
  // own.
  bool Fail(failure::Failure failure) { return lex_.Fail(std::move(failure)); }

  // A bracketed key names an extension. Fails for names that are registered
  // but cannot extend this message; unknown names are skipped like any
  // unknown key.
  bool CheckExtensionKey(const Token& key, std::string_view name, const google::protobuf::Descriptor* descriptor) {
    const auto* pool = registry_ != nullptr ? registry_() : descriptor->file()->pool();
    const std::string full_name(name);
    if (const auto* ext = pool->FindExtensionByName(full_name)) {
      return Fail(lex_.FieldError(key.pos,
                                  "message " + descriptor->full_name() + " cannot be extended by " + ext->full_name()));
    }
    const char* kind = nullptr;
    if (const auto* type = pool->FindMessageTypeByName(full_name); type != nullptr && !type->options().map_entry()) {
      kind = "message";
    } else if (pool->FindEnumTypeByName(full_name) != nullptr) {
      kind = "enum";
    }
    if (kind == nullptr) {
      return true;
    }
    return Fail(lex_.FieldError(
        key.pos, "unable to resolve " + std::string(key.raw) + ": found wrong type: got " + kind + ", want extension"));
  }

  bool MessageValue(Table& table, Ref ref) {
    SeenFields seen(table.fields.size());
    // Where in table.next the member due is: after the last field given.
    std::size_t after = 0;
    // The visitors below are inlined into the lexer's loops, which are
    // inlined here: one member costs no call.
    return lex_.Object(
        [&]() __attribute__((always_inline)) { return std::string_view(table.next[after].quoted); },
        [&](const Token& key, bool predicted)
            __attribute__((always_inline)) { return Member(table, ref, seen, key, predicted, after); });
  }

  // The value of the member `key` of a message; `predicted` when the key is
  // the one table.next names at `after`, which then moves past the field.
  [[gnu::always_inline]] bool Member(Table& table, Ref ref, SeenFields& seen, const Token& key, bool predicted,
                                     std::size_t& after) {
    Table::Next& next = table.next[after];
    const Field* field = nullptr;
    if (predicted) {
      field = next.field;
    } else {
      const std::string_view name = lex_.Text(key);
      if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        if (!CheckExtensionKey(key, name.substr(1, name.size() - 2), table.descriptor)) {
          return false;
        }
      } else {
        field = table.Find(name);
        if (field != nullptr) {
          Remember(next, key, field);
        }
      }
    }
    // Unknown members are discarded with their values.
    if (field == nullptr) {
      return lex_.Skip();
    }
    after = static_cast<std::size_t>(field->index) + 1;
    if (!seen.Mark(field->index)) {
      return Fail(lex_.FieldError(key.pos, "duplicate field " + std::string(key.raw)));
    }
    // A null leaves the field as it is.
    if (lex_.NullNext()) {
      Token null;
      return lex_.ReadToken(null);
    }
    if (field->kind == FieldKind::kMap) {
      return Unsupported(*field);
    }
    if (field->repeated) {
      return lex_.Array([&]() __attribute__((always_inline)) { return Element(table, *field, ref); });
    }
    if (field->kind == FieldKind::kMessage) {
      return MessageValue(tables_.Child(table, *field), sink_.Child(ref, *field));
    }
    return ScalarValue(*field, ref);
  }

  // Keeps `key` in `next` as the key expected there, when the lexer can
  // match it as written: without escapes, whose token has its decoded text
  // elsewhere.
  static void Remember(Table::Next& next, const Token& key, const Field* field) {
    if (key.escaped) {
      return;
    }
    next.quoted.assign(key.raw);
    next.field = field;
  }

  // One element of the list `field` of a message.
  [[gnu::always_inline]] bool Element(Table& table, const Field& field, Ref ref) {
    if (field.kind != FieldKind::kMessage) {
      return ScalarValue(field, ref);
    }
    if constexpr (requires { sink_.TakeOver(ref, field, lex_); }) {
      if (sink_.TakeOver(ref, field, lex_)) {
        return true;
      }
    }
    if (!MessageValue(tables_.Child(table, field), sink_.Element(ref, field))) {
      return false;
    }
    sink_.EndElement(ref, field, lex_.Offset());
    return true;
  }

  [[gnu::always_inline]] bool ScalarValue(const Field& field, Ref ref) {
    Token tok;
    if (!lex_.ReadValue(tok)) {
      return false;
    }
    switch (field.kind) {
      case FieldKind::kBool:
        if (tok.kind == kBool) {
          sink_.Flag(ref, field, tok.boolean);
          return true;
        }
        return Fail(lex_.FieldError(tok.pos, "invalid value for bool type: " + std::string(tok.raw)));
      case FieldKind::kString:
        if (tok.kind == kString) {
          sink_.Text(ref, field, tok, lex_);
          return true;
        }
        return Fail(lex_.FieldError(tok.pos, "invalid value for string type: " + std::string(tok.raw)));
      default: return Unsupported(field);
    }
  }

  bool Unsupported(const Field& field) { return Fail(WithoutPosition(UnsupportedField(field.descriptor, "decoder"))); }

  Lexer lex_;
  Sink& sink_;
  Registry registry_;
  Tables tables_;
};

}  // namespace protojson::internal
