// Encoding: fields in byte order of their names, straight into the writer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/struct.pb.h>

#include "pkg/protojson/lexer.h"
#include "pkg/protojson/protojson.h"
#include "pkg/utf8/utf8.h"

namespace protojson {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::ListValue;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::Struct;
using google::protobuf::Value;

failure::Failure CodecError(std::string_view detail) {
  return internal::Lexer::Bare(detail);
}

failure::Failure InvalidUtf8(const FieldDescriptor* field) {
  return CodecError("field " + field->full_name() + " contains invalid UTF-8");
}

// A double as JSON shows it: shortest round-trip digits, exponent form only
// for very small or very large magnitudes.
std::string FormatDouble(double value) {
  char buf[64];
  const double magnitude = std::fabs(value);
  const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  auto res =
      std::to_chars(buf, buf + sizeof buf, value, exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buf, res.ptr);
  if (exponent) {
    // "1e-07" is written "1e-7".
    std::size_t e = text.find('e');
    if (e != std::string::npos && e + 3 < text.size() + 1 && text[e + 2] == '0' && text.size() - e == 4) {
      text.erase(e + 2, 1);
    }
  }
  return text;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  while (i + 2 < bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    i += 3;
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

bool IsStruct(const Descriptor* d) {
  return d == Struct::descriptor();
}
bool IsValue(const Descriptor* d) {
  return d == Value::descriptor();
}
bool IsListValue(const Descriptor* d) {
  return d == ListValue::descriptor();
}

std::vector<std::string> SortedKeys(const Struct& s) {
  std::vector<std::string> keys;
  keys.reserve(s.fields().size());
  for (const auto& [key, value] : s.fields()) {
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Finds the first field, in declaration order, whose text is not valid
// UTF-8: the field the codec names when it fails.
class Utf8Finder {
 public:
  const FieldDescriptor* Find(const Message& message) {
    const Descriptor* d = message.GetDescriptor();
    if (IsStruct(d)) {
      return FindInStruct(static_cast<const Struct&>(message));
    }
    if (IsValue(d)) {
      return FindInValue(static_cast<const Value&>(message));
    }
    const Reflection* r = message.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      if (f->is_repeated()) {
        const int n = r->FieldSize(message, f);
        for (int j = 0; j < n; ++j) {
          if (f->is_map()) {
            // Entries come in key order; the key before the value.
            continue;
          }
          if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            if (const FieldDescriptor* bad = Find(r->GetRepeatedMessage(message, f, j))) {
              return bad;
            }
          } else if (f->type() == FieldDescriptor::TYPE_STRING && !utf8::Valid(r->GetRepeatedString(message, f, j))) {
            return f;
          }
        }
        if (f->is_map() && n > 0) {
          if (const FieldDescriptor* bad = FindInMap(message, f)) {
            return bad;
          }
        }
        continue;
      }
      if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        if (r->HasField(message, f)) {
          if (const FieldDescriptor* bad = Find(r->GetMessage(message, f))) {
            return bad;
          }
        }
      } else if (f->type() == FieldDescriptor::TYPE_STRING && !utf8::Valid(r->GetString(message, f))) {
        return f;
      }
    }
    return nullptr;
  }

 private:
  const FieldDescriptor* FindInMap(const Message& message, const FieldDescriptor* f) {
    const Reflection* r = message.GetReflection();
    const FieldDescriptor* key = f->message_type()->map_key();
    const FieldDescriptor* value = f->message_type()->map_value();
    std::vector<const Message*> entries;
    for (int j = 0; j < r->FieldSize(message, f); ++j) {
      entries.push_back(&r->GetRepeatedMessage(message, f, j));
    }
    if (key->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
      std::sort(entries.begin(), entries.end(), [&](const Message* a, const Message* b) {
        return a->GetReflection()->GetString(*a, key) < b->GetReflection()->GetString(*b, key);
      });
    }
    for (const Message* entry : entries) {
      const Reflection* er = entry->GetReflection();
      if (key->type() == FieldDescriptor::TYPE_STRING && !utf8::Valid(er->GetString(*entry, key))) {
        return f;
      }
      if (value->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        if (const FieldDescriptor* bad = Find(er->GetMessage(*entry, value))) {
          return bad;
        }
      } else if (value->type() == FieldDescriptor::TYPE_STRING && !utf8::Valid(er->GetString(*entry, value))) {
        return value;
      }
    }
    return nullptr;
  }

  const FieldDescriptor* FindInStruct(const Struct& s) {
    for (const std::string& key : SortedKeys(s)) {
      if (!utf8::Valid(key)) {
        return Struct::descriptor()->FindFieldByName("fields");
      }
      if (const FieldDescriptor* bad = FindInValue(s.fields().at(key))) {
        return bad;
      }
    }
    return nullptr;
  }

  const FieldDescriptor* FindInValue(const Value& v) {
    switch (v.kind_case()) {
      case Value::kStringValue:
        return utf8::Valid(v.string_value()) ? nullptr : Value::descriptor()->FindFieldByName("string_value");
      case Value::kStructValue: return FindInStruct(v.struct_value());
      case Value::kListValue:
        for (const Value& item : v.list_value().values()) {
          if (const FieldDescriptor* bad = FindInValue(item)) {
            return bad;
          }
        }
        return nullptr;
      default: return nullptr;
    }
  }
};

class Encoder {
 public:
  Encoder(jsonwrite::Writer& writer, const EncodeOptions& options) : w_(writer), options_(options) {}

  failure::Status Top(const Message& message) {
    MessageValue(message);
    if (!error_.empty()) {
      return std::unexpected(CodecError(error_));
    }
    if (invalid_utf8_) {
      Utf8Finder finder;
      const FieldDescriptor* bad = finder.Find(message);
      if (bad == nullptr) {
        bad = first_invalid_;
      }
      return std::unexpected(InvalidUtf8(bad));
    }
    return {};
  }

 private:
  // How one message type is written, worked out once per type: which
  // fields in which order, their keys already rendered, and the layouts of
  // the message types they hold.
  enum class Special { kNone, kStruct, kValue, kListValue };
  struct Layout;
  struct Field {
    const FieldDescriptor* descriptor;
    std::string key;  // the quoted, escaped name
    mutable const Layout* child = nullptr;
  };
  struct Layout {
    Special special = Special::kNone;
    const Reflection* reflection = nullptr;
    std::vector<Field> written;  // in byte order of names
    std::vector<const FieldDescriptor*> omitted;
  };

  const Layout& LayoutOf(const Descriptor* d, const Message& sample) {
    auto [it, added] = layouts_.try_emplace(d);
    Layout& layout = it->second;
    if (!added) {
      return layout;
    }
    layout.special = IsStruct(d)      ? Special::kStruct
                     : IsValue(d)     ? Special::kValue
                     : IsListValue(d) ? Special::kListValue
                                      : Special::kNone;
    layout.reflection = sample.GetReflection();
    std::vector<const FieldDescriptor*> written;
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      const bool omit = std::find(options_.omit.begin(), options_.omit.end(), f) != options_.omit.end();
      (omit ? layout.omitted : written).push_back(f);
    }
    std::sort(written.begin(), written.end(),
              [](const FieldDescriptor* a, const FieldDescriptor* b) { return a->name() < b->name(); });
    for (const FieldDescriptor* f : written) {
      memory::Buffer quoted;
      jsonwrite::AppendQuoted(quoted, f->name());
      layout.written.push_back(Field{f, std::string(quoted.view()), nullptr});
    }
    return layout;
  }

  // The layout of the message a field holds, found once per field.
  const Layout& ChildLayout(const Field& field, const Message& sample) {
    if (field.child == nullptr) {
      field.child = &LayoutOf(field.descriptor->message_type(), sample);
    }
    return *field.child;
  }

  void NoteValid(bool valid, const FieldDescriptor* field) {
    if (!valid && !invalid_utf8_) {
      invalid_utf8_ = true;
      first_invalid_ = field;
    }
  }

  void MessageValue(const Message& message) { MessageValue(message, LayoutOf(message.GetDescriptor(), message)); }

  void MessageValue(const Message& message, const Layout& layout) {
    switch (layout.special) {
      case Special::kStruct: StructValue(static_cast<const Struct&>(message)); return;
      case Special::kValue: ValueValue(static_cast<const Value&>(message)); return;
      case Special::kListValue: ListValueValue(static_cast<const ListValue&>(message)); return;
      case Special::kNone: break;
    }
    const Reflection* r = layout.reflection;
    // Left-out fields are still rendered by the codec before removal, so
    // their text must be valid all the same.
    for (const FieldDescriptor* f : layout.omitted) {
      if (!f->is_repeated() && f->type() == FieldDescriptor::TYPE_STRING) {
        std::string scratch;
        NoteValid(utf8::Valid(r->GetStringReference(message, f, &scratch)), f);
      }
    }
    w_.BeginObject();
    for (const Field& field : layout.written) {
      const FieldDescriptor* f = field.descriptor;
      if (f->is_map()) {
        w_.RenderedKey(field.key);
        MapValue(message, f);
      } else if (f->is_repeated()) {
        w_.RenderedKey(field.key);
        w_.BeginArray();
        const int n = r->FieldSize(message, f);
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
          for (int j = 0; j < n; ++j) {
            const Message& element = r->GetRepeatedMessage(message, f, j);
            MessageValue(element, ChildLayout(field, element));
          }
        } else {
          for (int j = 0; j < n; ++j) {
            RepeatedElement(message, f, j);
          }
        }
        w_.EndArray();
      } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        if (!r->HasField(message, f)) {
          continue;
        }
        w_.RenderedKey(field.key);
        const Message& child = r->GetMessage(message, f);
        MessageValue(child, ChildLayout(field, child));
      } else if (f->has_presence() && !r->HasField(message, f)) {
        continue;
      } else {
        w_.RenderedKey(field.key);
        Singular(message, f);
      }
    }
    w_.EndObject();
  }

  void Singular(const Message& message, const FieldDescriptor* f) {
    const Reflection* r = message.GetReflection();
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_MESSAGE: MessageValue(r->GetMessage(message, f)); return;
      case FieldDescriptor::CPPTYPE_STRING: {
        std::string scratch;
        const std::string& s = r->GetStringReference(message, f, &scratch);
        if (f->type() == FieldDescriptor::TYPE_BYTES) {
          w_.String(Base64(s));
        } else {
          NoteValid(w_.String(s), f);
        }
        return;
      }
      case FieldDescriptor::CPPTYPE_BOOL: w_.Bool(r->GetBool(message, f)); return;
      case FieldDescriptor::CPPTYPE_ENUM: EnumValue(f, r->GetEnumValue(message, f)); return;
      case FieldDescriptor::CPPTYPE_INT32: w_.Literal(std::to_string(r->GetInt32(message, f))); return;
      case FieldDescriptor::CPPTYPE_UINT32: w_.Literal(std::to_string(r->GetUInt32(message, f))); return;
      case FieldDescriptor::CPPTYPE_INT64: w_.String(std::to_string(r->GetInt64(message, f))); return;
      case FieldDescriptor::CPPTYPE_UINT64: w_.String(std::to_string(r->GetUInt64(message, f))); return;
      case FieldDescriptor::CPPTYPE_DOUBLE: Number(r->GetDouble(message, f)); return;
      case FieldDescriptor::CPPTYPE_FLOAT: Number(r->GetFloat(message, f)); return;
    }
  }

  void RepeatedElement(const Message& message, const FieldDescriptor* f, int j) {
    const Reflection* r = message.GetReflection();
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_MESSAGE: MessageValue(r->GetRepeatedMessage(message, f, j)); return;
      case FieldDescriptor::CPPTYPE_STRING: {
        std::string scratch;
        const std::string& s = r->GetRepeatedStringReference(message, f, j, &scratch);
        if (f->type() == FieldDescriptor::TYPE_BYTES) {
          w_.String(Base64(s));
        } else {
          NoteValid(w_.String(s), f);
        }
        return;
      }
      case FieldDescriptor::CPPTYPE_BOOL: w_.Bool(r->GetRepeatedBool(message, f, j)); return;
      case FieldDescriptor::CPPTYPE_ENUM: EnumValue(f, r->GetRepeatedEnumValue(message, f, j)); return;
      case FieldDescriptor::CPPTYPE_INT32: w_.Literal(std::to_string(r->GetRepeatedInt32(message, f, j))); return;
      case FieldDescriptor::CPPTYPE_UINT32: w_.Literal(std::to_string(r->GetRepeatedUInt32(message, f, j))); return;
      case FieldDescriptor::CPPTYPE_INT64: w_.String(std::to_string(r->GetRepeatedInt64(message, f, j))); return;
      case FieldDescriptor::CPPTYPE_UINT64: w_.String(std::to_string(r->GetRepeatedUInt64(message, f, j))); return;
      case FieldDescriptor::CPPTYPE_DOUBLE: Number(r->GetRepeatedDouble(message, f, j)); return;
      case FieldDescriptor::CPPTYPE_FLOAT: Number(r->GetRepeatedFloat(message, f, j)); return;
    }
  }

  // Map entries by key; keys of every kind are written as strings.
  void MapValue(const Message& message, const FieldDescriptor* f) {
    const Reflection* r = message.GetReflection();
    const FieldDescriptor* key = f->message_type()->map_key();
    const FieldDescriptor* value = f->message_type()->map_value();
    std::vector<std::pair<std::string, const Message*>> entries;
    for (int j = 0; j < r->FieldSize(message, f); ++j) {
      const Message& entry = r->GetRepeatedMessage(message, f, j);
      const Reflection* er = entry.GetReflection();
      std::string text;
      switch (key->cpp_type()) {
        case FieldDescriptor::CPPTYPE_STRING: text = er->GetString(entry, key); break;
        case FieldDescriptor::CPPTYPE_BOOL: text = er->GetBool(entry, key) ? "true" : "false"; break;
        case FieldDescriptor::CPPTYPE_INT32: text = std::to_string(er->GetInt32(entry, key)); break;
        case FieldDescriptor::CPPTYPE_UINT32: text = std::to_string(er->GetUInt32(entry, key)); break;
        case FieldDescriptor::CPPTYPE_INT64: text = std::to_string(er->GetInt64(entry, key)); break;
        case FieldDescriptor::CPPTYPE_UINT64: text = std::to_string(er->GetUInt64(entry, key)); break;
        default: break;
      }
      entries.emplace_back(std::move(text), &entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    w_.BeginObject();
    for (const auto& [text, entry] : entries) {
      NoteValid(w_.Key(text), f);
      Singular(*entry, value);
    }
    w_.EndObject();
  }

  void EnumValue(const FieldDescriptor* f, int number) {
    if (f->enum_type() == google::protobuf::NullValue_descriptor()) {
      w_.Literal("null");
      return;
    }
    if (const auto* v = f->enum_type()->FindValueByNumber(number)) {
      w_.String(v->name());
    } else {
      w_.Literal(std::to_string(number));
    }
  }

  void Number(double value) {
    if (std::isnan(value) || std::isinf(value)) {
      // Kept as the mapping's special strings.
      w_.String(std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
      return;
    }
    w_.Literal(FormatDouble(value));
  }

  void StructValue(const Struct& s) {
    static const FieldDescriptor* fields = Struct::descriptor()->FindFieldByName("fields");
    // Nested structs stack their entries above ours in the scratch list.
    const std::size_t base = sorted_.size();
    for (const auto& entry : s.fields()) {
      sorted_.push_back(&entry);
    }
    const std::size_t count = sorted_.size() - base;
    std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(base), sorted_.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    w_.BeginObject();
    for (std::size_t i = 0; i < count; ++i) {
      const auto* entry = sorted_[base + i];
      NoteValid(w_.Key(entry->first), fields);
      ValueValue(entry->second);
    }
    w_.EndObject();
    sorted_.resize(base);
  }

  void ListValueValue(const ListValue& list) {
    w_.BeginArray();
    for (const Value& item : list.values()) {
      ValueValue(item);
    }
    w_.EndArray();
  }

  void ValueValue(const Value& v) {
    static const FieldDescriptor* string_value = Value::descriptor()->FindFieldByName("string_value");
    switch (v.kind_case()) {
      case Value::kNullValue: w_.Literal("null"); return;
      case Value::kNumberValue:
        if (std::isnan(v.number_value()) || std::isinf(v.number_value())) {
          SetError("google.protobuf.Value: invalid number " + FormatDouble(v.number_value()));
          w_.Literal("null");
          return;
        }
        w_.Literal(FormatDouble(v.number_value()));
        return;
      case Value::kStringValue: NoteValid(w_.String(v.string_value()), string_value); return;
      case Value::kBoolValue: w_.Bool(v.bool_value()); return;
      case Value::kStructValue: StructValue(v.struct_value()); return;
      case Value::kListValue: ListValueValue(v.list_value()); return;
      case Value::KIND_NOT_SET:
        SetError("google.protobuf.Value: none of the oneof fields is set");
        w_.Literal("null");
        return;
    }
  }

  void SetError(std::string detail) {
    if (error_.empty()) {
      error_ = std::move(detail);
    }
  }

  jsonwrite::Writer& w_;
  const EncodeOptions& options_;
  std::unordered_map<const Descriptor*, Layout> layouts_;
  bool invalid_utf8_ = false;
  const FieldDescriptor* first_invalid_ = nullptr;
  std::string error_;
  using Entry = google::protobuf::Map<std::string, Value>::value_type;
  std::vector<const Entry*> sorted_;
};

}  // namespace

failure::Status Encode(const google::protobuf::Message& message, jsonwrite::Writer& writer,
                       const EncodeOptions& options) {
  Encoder encoder(writer, options);
  return encoder.Top(message);
}

}  // namespace protojson
