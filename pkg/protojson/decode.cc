// Decoding: walks the message's descriptor while the lexer hands out tokens,
// in one forward pass.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>

#include "lexer.h"
#include "protojson/protojson.h"

namespace protojson {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using internal::Bare;
using internal::Kind;
using internal::Lexer;
using internal::Token;

constexpr int kDefaultRecursionLimit = 10000;

// Fields of one message type, looked up by JSON name and by field name.
struct FieldTable {
  const Reflection* reflection = nullptr;
  int field_count = 0;
  // Tables of the message types the fields hold, by field index, found once.
  mutable std::vector<const FieldTable*> children;
  std::vector<std::pair<std::string, const FieldDescriptor*>> by_json;
  std::vector<std::pair<std::string, const FieldDescriptor*>> by_name;

  const FieldDescriptor* Find(std::string_view key) const {
    for (const auto& [name, field] : by_json) {
      if (name == key) {
        return field;
      }
    }
    for (const auto& [name, field] : by_name) {
      if (name == key) {
        return field;
      }
    }
    return nullptr;
  }
};

// Which fields an object has given so far, by field index.
class SeenFields {
 public:
  explicit SeenFields(int count) {
    if (count > 64) {
      more_.resize(static_cast<std::size_t>(count));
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

const char* KindName(FieldDescriptor::Type type) {
  switch (type) {
    case FieldDescriptor::TYPE_BOOL: return "bool";
    case FieldDescriptor::TYPE_STRING: return "string";
    default: return FieldDescriptor::TypeName(type);
  }
}

class Decoder {
 public:
  Decoder(std::string_view input, const DecodeOptions& options) : lex_(input), options_(options) {}

  failure::Status Document(Message& message) {
    const int limit = options_.recursion_limit == 0 ? kDefaultRecursionLimit : options_.recursion_limit;
    if (auto st = MessageValue(message, limit); !st) {
      return st;
    }
    Token tok;
    if (!lex_.ReadToken(tok)) {
      return Failed();
    }
    if (tok.kind != internal::kEOF) {
      return Unexpected(tok);
    }
    return {};
  }

 private:
  std::unexpected<failure::Failure> Failed() const { return std::unexpected(lex_.error()); }

  std::unexpected<failure::Failure> Unexpected(const Token& tok) const {
    return std::unexpected(lex_.SyntaxError(tok.pos, "unexpected token " + std::string(tok.raw)));
  }

  const FieldTable& TableOf(const Message& message) {
    const Descriptor* descriptor = message.GetDescriptor();
    auto [it, added] = tables_.try_emplace(descriptor);
    if (added) {
      it->second.reflection = message.GetReflection();
      it->second.field_count = descriptor->field_count();
      it->second.children.resize(static_cast<std::size_t>(descriptor->field_count()));
      for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        it->second.by_json.emplace_back(field->json_name(), field);
        it->second.by_name.emplace_back(field->name(), field);
      }
    }
    return it->second;
  }

  // Resolves a bracketed key. Yields the failure for names that are
  // registered but cannot extend this message; nothing for unknown names.
  std::optional<failure::Failure> CheckExtensionKey(const Token& key, std::string_view name,
                                                    const Descriptor* descriptor) {
    const DescriptorPool* pool = DescriptorPool::generated_pool();
    const std::string full_name(name);
    if (const FieldDescriptor* ext = pool->FindExtensionByName(full_name)) {
      return lex_.FieldError(key.pos,
                             "message " + descriptor->full_name() + " cannot be extended by " + ext->full_name());
    }
    const char* kind = nullptr;
    if (const Descriptor* type = pool->FindMessageTypeByName(full_name);
        type != nullptr && !type->options().map_entry()) {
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

  // The table of the message held by `field` of a `parent` message.
  const FieldTable& ChildTable(const FieldTable& parent, const FieldDescriptor* field, const Message& child) {
    const FieldTable*& slot = parent.children[static_cast<std::size_t>(field->index())];
    if (slot == nullptr) {
      slot = &TableOf(child);
    }
    return *slot;
  }

  failure::Status MessageValue(Message& message, int limit) { return MessageValue(message, TableOf(message), limit); }

  failure::Status MessageValue(Message& message, const FieldTable& table, int limit) {
    --limit;
    if (limit < 0) {
      return std::unexpected(Bare("exceeded max recursion depth"));
    }
    Token open;
    if (!lex_.ReadToken(open)) {
      return Failed();
    }
    if (open.kind != internal::kObjectOpen) {
      return Unexpected(open);
    }
    const Reflection* reflection = table.reflection;
    SeenFields seen(table.field_count);
    for (;;) {
      Token key;
      if (!lex_.ReadToken(key)) {
        return Failed();
      }
      if (key.kind == internal::kObjectClose) {
        return {};
      }
      if (key.kind != internal::kName) {
        return Unexpected(key);
      }
      std::string_view name = key.str;
      const FieldDescriptor* field = nullptr;
      if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        if (auto err = CheckExtensionKey(key, name.substr(1, name.size() - 2), message.GetDescriptor())) {
          return std::unexpected(std::move(*err));
        }
      } else {
        field = table.Find(name);
      }
      if (field == nullptr) {
        if (!options_.discard_unknown) {
          return std::unexpected(lex_.FieldError(key.pos, "unknown field " + std::string(key.raw)));
        }
        if (auto st = SkipValue(limit); !st) {
          return st;
        }
        continue;
      }
      if (!seen.Mark(field->index())) {
        return std::unexpected(lex_.FieldError(key.pos, "duplicate field " + std::string(key.raw)));
      }
      // A null leaves the field as it is.
      if (lex_.NullNext()) {
        Token null;
        (void)lex_.ReadToken(null);
        continue;
      }
      failure::Status st;
      if (field->is_map()) {
        st = Unsupported(field);
      } else if (field->is_repeated()) {
        st = ListValue(message, table, field, limit);
      } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        Message& child = *reflection->MutableMessage(&message, field);
        st = MessageValue(child, ChildTable(table, field, child), limit);
      } else {
        st = ScalarValue(message, reflection, field, false);
      }
      if (!st) {
        return st;
      }
    }
  }

  failure::Status ListValue(Message& message, const FieldTable& table, const FieldDescriptor* field, int limit) {
    const Reflection* reflection = table.reflection;
    Token open;
    if (!lex_.ReadToken(open)) {
      return Failed();
    }
    if (open.kind != internal::kArrayOpen) {
      return Unexpected(open);
    }
    for (;;) {
      const Token* next = lex_.PeekToken();
      if (next == nullptr) {
        return Failed();
      }
      if (next->kind == internal::kArrayClose) {
        Token close;
        (void)lex_.ReadToken(close);
        return {};
      }
      failure::Status st;
      if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        Message& element = *reflection->AddMessage(&message, field);
        st = MessageValue(element, ChildTable(table, field, element), limit);
      } else {
        st = ScalarValue(message, reflection, field, true);
      }
      if (!st) {
        return st;
      }
    }
  }

  failure::Status ScalarValue(Message& message, const Reflection* reflection, const FieldDescriptor* field,
                              bool append) {
    Token tok;
    if (!lex_.ReadToken(tok)) {
      return Failed();
    }
    if (field->type() == FieldDescriptor::TYPE_BOOL && tok.kind == internal::kBool) {
      if (append) {
        reflection->AddBool(&message, field, tok.boolean);
      } else {
        reflection->SetBool(&message, field, tok.boolean);
      }
      return {};
    }
    if (field->type() == FieldDescriptor::TYPE_STRING && tok.kind == internal::kString) {
      if (append) {
        reflection->AddString(&message, field, std::string(tok.str));
      } else {
        reflection->SetString(&message, field, std::string(tok.str));
      }
      return {};
    }
    switch (field->type()) {
      case FieldDescriptor::TYPE_BOOL:
      case FieldDescriptor::TYPE_STRING: break;
      default: return Unsupported(field);
    }
    return std::unexpected(lex_.FieldError(
        tok.pos, std::string("invalid value for ") + KindName(field->type()) + " type: " + std::string(tok.raw)));
  }

  static failure::Status Unsupported(const FieldDescriptor* field) {
    return std::unexpected(Bare("field " + field->full_name() + " of kind " +
                                (field->is_map() ? std::string("map") : field->type_name()) +
                                " is not supported by this decoder"));
  }

  // Skips one value, checking its tokens like any other.
  failure::Status SkipValue(int limit) {
    int open = 0;
    for (;;) {
      Token tok;
      if (!lex_.ReadToken(tok)) {
        return Failed();
      }
      switch (tok.kind) {
        case internal::kObjectClose:
        case internal::kArrayClose: --open; break;
        case internal::kObjectOpen:
        case internal::kArrayOpen:
          ++open;
          if (open > limit) {
            return std::unexpected(Bare("exceeded max recursion depth"));
          }
          break;
        case internal::kEOF: return std::unexpected(Bare("unexpected EOF"));
        default: break;
      }
      if (open == 0) {
        return {};
      }
    }
  }

  Lexer lex_;
  const DecodeOptions& options_;
  std::unordered_map<const Descriptor*, FieldTable> tables_;
};

}  // namespace

failure::Status Decode(std::string_view input, google::protobuf::Message& message, const DecodeOptions& options) {
  return failure::CatchingOutOfMemory(
      [&] {
        message.Clear();
        Decoder decoder(input, options);
        return decoder.Document(message);
      },
      internal::OutOfMemory);
}

}  // namespace protojson
