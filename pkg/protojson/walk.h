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
//   void Text(Ref message, const Field& field, std::string_view text);
//   void Flag(Ref message, const Field& field, bool value);
// Text and Flag receive list elements too (Field::repeated tells).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "errors.h"
#include "lexer.h"

namespace protojson::internal {

inline constexpr int kRecursionLimit = 10000;

// One field as the walk reads it.
struct Field {
  enum class Kind : std::uint8_t { kString, kBool, kMessage, kMap, kOther };
  const google::protobuf::FieldDescriptor* descriptor = nullptr;
  std::string json_name;
  std::string name;
  int index = 0;
  Kind kind = Kind::kOther;
  bool repeated = false;
};

// The fields of one message type, looked up as the mapping says: JSON names
// first, then field names.
struct Table {
  const google::protobuf::Descriptor* descriptor = nullptr;
  std::vector<Field> fields;  // by index
  // The tables of the message types the fields hold, by index, found once.
  mutable std::vector<const Table*> children;

  const Field* Find(std::string_view key) const {
    for (const Field& f : fields) {
      if (f.json_name == key) {
        return &f;
      }
    }
    for (const Field& f : fields) {
      if (f.name == key) {
        return &f;
      }
    }
    return nullptr;
  }
};

// The tables of one walk, made from the descriptors as the walk meets them.
class Tables {
 public:
  const Table& Of(const google::protobuf::Descriptor* descriptor) {
    auto [it, added] = by_type_.try_emplace(descriptor, nullptr);
    if (added) {
      Table& table = storage_.emplace_back();
      it->second = &table;
      table.descriptor = descriptor;
      table.children.resize(static_cast<std::size_t>(descriptor->field_count()));
      for (int i = 0; i < descriptor->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* f = descriptor->field(i);
        Field field{f, f->json_name(), f->name(), i, Field::Kind::kOther, f->is_repeated()};
        if (f->is_map()) {
          field.kind = Field::Kind::kMap;
        } else if (f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
          field.kind = Field::Kind::kMessage;
        } else if (f->type() == google::protobuf::FieldDescriptor::TYPE_STRING) {
          field.kind = Field::Kind::kString;
        } else if (f->type() == google::protobuf::FieldDescriptor::TYPE_BOOL) {
          field.kind = Field::Kind::kBool;
        }
        table.fields.push_back(std::move(field));
      }
    }
    return *it->second;
  }
  // The table of the message type that `field` of `parent` holds.
  const Table& Child(const Table& parent, const Field& field) {
    const Table*& slot = parent.children[static_cast<std::size_t>(field.index)];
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

  Walk(std::string_view input, Sink& sink) : lex_(input), sink_(sink) {}

  // The whole input as one message of type `type`, then the end of input.
  failure::Status Document(const google::protobuf::Descriptor* type) {
    if (!MessageValue(tables_.Of(type), sink_.Root(), kRecursionLimit)) {
      return std::unexpected(std::move(error_));
    }
    Token tok;
    if (!lex_.ReadToken(tok)) {
      return std::unexpected(lex_.error());
    }
    if (tok.kind != kEOF) {
      (void)Unexpected(tok);
      return std::unexpected(std::move(error_));
    }
    return {};
  }

 private:
  // The steps below yield false on failure and keep it in error_.
  bool Fail(failure::Failure failure) {
    error_ = std::move(failure);
    return false;
  }
  bool Failed() { return Fail(lex_.error()); }
  bool Unexpected(const Token& tok) {
    return Fail(lex_.SyntaxError(tok.pos, "unexpected token " + std::string(tok.raw)));
  }

  // A bracketed key names an extension. Yields the failure for names that
  // are registered but cannot extend this message; nothing for unknown
  // names, which are skipped like any unknown key.
  std::optional<failure::Failure> CheckExtensionKey(const Token& key, std::string_view name,
                                                    const google::protobuf::Descriptor* descriptor) const {
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    const std::string full_name(name);
    if (const auto* ext = pool->FindExtensionByName(full_name)) {
      return lex_.FieldError(key.pos,
                             "message " + descriptor->full_name() + " cannot be extended by " + ext->full_name());
    }
    const char* kind = nullptr;
    if (const auto* type = pool->FindMessageTypeByName(full_name); type != nullptr && !type->options().map_entry()) {
      kind = "message";
    } else if (pool->FindEnumTypeByName(full_name) != nullptr) {
      kind = "enum";
    }
    if (kind == nullptr) {
      return std::nullopt;
    }
    return lex_.FieldError(
        key.pos, "unable to resolve " + std::string(key.raw) + ": found wrong type: got " + kind + ", want extension");
  }

  bool MessageValue(const Table& table, Ref ref, int limit) {
    --limit;
    if (limit < 0) {
      return Fail(Bare("exceeded max recursion depth"));
    }
    Token open;
    if (!lex_.ReadToken(open)) {
      return Failed();
    }
    if (open.kind != kObjectOpen) {
      return Unexpected(open);
    }
    SeenFields seen(table.fields.size());
    for (;;) {
      Token key;
      if (!lex_.ReadToken(key)) {
        return Failed();
      }
      if (key.kind == kObjectClose) {
        return true;
      }
      if (key.kind != kName) {
        return Unexpected(key);
      }
      const std::string_view name = key.str;
      const Field* field = nullptr;
      if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        if (auto err = CheckExtensionKey(key, name.substr(1, name.size() - 2), table.descriptor)) {
          return Fail(std::move(*err));
        }
      } else {
        field = table.Find(name);
      }
      // Unknown members are discarded with their values.
      if (field == nullptr) {
        if (!SkipValue(limit)) {
          return false;
        }
        continue;
      }
      if (!seen.Mark(field->index)) {
        return Fail(lex_.FieldError(key.pos, "duplicate field " + std::string(key.raw)));
      }
      // A null leaves the field as it is.
      if (lex_.NullNext()) {
        Token null;
        (void)lex_.ReadToken(null);
        continue;
      }
      bool ok = false;
      if (field->kind == Field::Kind::kMap) {
        ok = Unsupported(*field);
      } else if (field->repeated) {
        ok = ListValue(table, *field, ref, limit);
      } else if (field->kind == Field::Kind::kMessage) {
        ok = MessageValue(tables_.Child(table, *field), sink_.Child(ref, *field), limit);
      } else {
        ok = ScalarValue(*field, ref);
      }
      if (!ok) {
        return false;
      }
    }
  }

  bool ListValue(const Table& table, const Field& field, Ref ref, int limit) {
    Token open;
    if (!lex_.ReadToken(open)) {
      return Failed();
    }
    if (open.kind != kArrayOpen) {
      return Unexpected(open);
    }
    for (;;) {
      const Token* next = lex_.PeekToken();
      if (next == nullptr) {
        return Failed();
      }
      if (next->kind == kArrayClose) {
        Token close;
        (void)lex_.ReadToken(close);
        return true;
      }
      if (field.kind == Field::Kind::kMessage) {
        if (!MessageValue(tables_.Child(table, field), sink_.Element(ref, field), limit)) {
          return false;
        }
        sink_.EndElement(ref, field, lex_.Offset());
      } else if (!ScalarValue(field, ref)) {
        return false;
      }
    }
  }

  [[gnu::always_inline]] bool ScalarValue(const Field& field, Ref ref) {
    Token tok;
    if (!lex_.ReadToken(tok)) {
      return Failed();
    }
    switch (field.kind) {
      case Field::Kind::kBool:
        if (tok.kind == kBool) {
          sink_.Flag(ref, field, tok.boolean);
          return true;
        }
        return Fail(lex_.FieldError(tok.pos, "invalid value for bool type: " + std::string(tok.raw)));
      case Field::Kind::kString:
        if (tok.kind == kString) {
          sink_.Text(ref, field, tok.str);
          return true;
        }
        return Fail(lex_.FieldError(tok.pos, "invalid value for string type: " + std::string(tok.raw)));
      default: return Unsupported(field);
    }
  }

  bool Unsupported(const Field& field) {
    return Fail(Bare("field " + field.descriptor->full_name() + " of kind " +
                     (field.kind == Field::Kind::kMap ? std::string("map") : field.descriptor->type_name()) +
                     " is not supported by this decoder"));
  }

  // Skips one value, checking its tokens like any other.
  bool SkipValue(int limit) {
    int open = 0;
    for (;;) {
      Token tok;
      if (!lex_.ReadToken(tok)) {
        return Failed();
      }
      switch (tok.kind) {
        case kObjectClose:
        case kArrayClose: --open; break;
        case kObjectOpen:
        case kArrayOpen:
          ++open;
          if (open > limit) {
            return Fail(Bare("exceeded max recursion depth"));
          }
          break;
        case kEOF: return Fail(Bare("unexpected EOF"));
        default: break;
      }
      if (open == 0) {
        return true;
      }
    }
  }

  Lexer lex_;
  Sink& sink_;
  Tables tables_;
  failure::Failure error_;
};

}  // namespace protojson::internal
