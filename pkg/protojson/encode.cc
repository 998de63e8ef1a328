// Encoding: fields in byte order of their names, straight into the writer.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "errors.h"
#include "kinds.h"
#include "protojson/protojson.h"
#include "smallsort/smallsort.h"
#include "utf8/utf8.h"

namespace protojson {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

failure::Failure InvalidUtf8(const FieldDescriptor* field) {
  return internal::WithoutPosition("field " + field->full_name() + " contains invalid UTF-8");
}

// The well-known types written as plain JSON, known by their names so that
// their generated classes and types of another pool built from the same
// file are written alike.
bool IsWellKnown(const Descriptor* d, const char* name) {
  return d->full_name() == name && d->file()->name() == "google/protobuf/struct.proto";
}

class Encoder {
 public:
  Encoder(jsonwrite::Writer& writer, const EncodeOptions& options) : w_(writer), options_(options) {}

  failure::Status Top(const Message& message) {
    MessageValue(message);
    // An unsupported field or value outranks invalid text, and both outrank an incomplete
    // document, which may merely follow from them.
    if (!error_.empty()) {
      return std::unexpected(internal::WithoutPosition(error_));
    }
    if (first_invalid_ != nullptr) {
      return std::unexpected(InvalidUtf8(first_invalid_));
    }
    if (!w_.IsComplete()) {
      return std::unexpected(internal::WithoutPosition("the writer holds no complete document"));
    }
    return {};
  }

 private:
  // How one message type is written, worked out once per type: which
  // fields in which order, their keys already rendered, and the layouts of
  // the message types they hold.
  enum class Special { kNone, kStruct, kValue, kListValue };
  struct Layout;
  // What a field holds, read from its descriptor once.
  enum class Shape { kList, kMessage, kScalar, kOptionalScalar, kUnsupported };
  struct Field {
    const FieldDescriptor* descriptor;
    Shape shape;
    std::string key;  // the quoted, escaped name
    // Filled in by ChildLayout on first use, through a const Layout, hence mutable. The pointer
    // stays good because an unordered_map does not move its elements when it grows.
    mutable const Layout* child = nullptr;
  };
  struct Layout {
    Special special = Special::kNone;
    const Reflection* reflection = nullptr;
    std::vector<Field> written;  // in byte order of names
    // Left-out text fields: the codec renders them before they are removed,
    // so their text must be valid all the same.
    std::vector<const FieldDescriptor*> omitted_texts;
  };

  const Layout& LayoutOf(const Descriptor* d, const Message& sample) {
    auto [it, added] = layouts_.try_emplace(d);
    Layout& layout = it->second;
    if (!added) {
      return layout;
    }
    layout.special = IsWellKnown(d, "google.protobuf.Struct")      ? Special::kStruct
                     : IsWellKnown(d, "google.protobuf.Value")     ? Special::kValue
                     : IsWellKnown(d, "google.protobuf.ListValue") ? Special::kListValue
                                                                   : Special::kNone;
    layout.reflection = sample.GetReflection();
    std::vector<const FieldDescriptor*> written;
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      const bool omit = std::find(options_.omit.begin(), options_.omit.end(), f) != options_.omit.end();
      if (!omit) {
        written.push_back(f);
      } else if (!f->is_repeated() && f->type() == FieldDescriptor::TYPE_STRING) {
        layout.omitted_texts.push_back(f);
      }
    }
    // A message's few fields by name (names differ).
    smallsort::Sort(written.begin(), written.end(),
                    [](const FieldDescriptor* a, const FieldDescriptor* b) { return a->name() < b->name(); });
    for (const FieldDescriptor* f : written) {
      memory::Buffer quoted;
      jsonwrite::AppendQuoted(quoted, f->name());
      layout.written.push_back(Field{f, ShapeOf(f), std::string(quoted.view()), nullptr});
    }
    return layout;
  }

  static Shape ShapeOf(const FieldDescriptor* f) {
    // Maps, numbers and bytes never occur in the documents this codec
    // writes, so they are refused like the decoder refuses them.
    const internal::FieldKind kind = internal::KindOf(f);
    // This test must come before the one for repeated fields: a map field also counts as repeated
    // in its descriptor and would otherwise be taken for a list.
    if (kind == internal::FieldKind::kMap || kind == internal::FieldKind::kOther) {
      return Shape::kUnsupported;
    }
    if (f->is_repeated()) {
      return Shape::kList;
    }
    if (kind == internal::FieldKind::kMessage) {
      return Shape::kMessage;
    }
    // A scalar with presence is left out when unset; one without is written even at its default,
    // such as false or an empty string.
    return f->has_presence() ? Shape::kOptionalScalar : Shape::kScalar;
  }

  // The layout of the message a field holds, found once per field.
  const Layout& ChildLayout(const Field& field, const Message& sample) {
    if (field.child == nullptr) {
      field.child = &LayoutOf(field.descriptor->message_type(), sample);
    }
    return *field.child;
  }

  // Fields are written in the byte order of their names, but a failure
  // names the first invalid text in declaration order: each text's place in
  // that order (field indexes, element indexes, struct entries by key) is
  // kept in rank_, and the least place with an invalid text wins.
  void KeepFirstInvalid(bool valid, const FieldDescriptor* field) {
    // Ranks compare element by element. If field 1 sorts first by name and is invalid, its rank
    // {1} is kept; an invalid field 0 written later has {0}, which is less, and replaces it.
    if (!valid && (first_invalid_ == nullptr || rank_ < first_rank_)) {
      first_invalid_ = field;
      first_rank_ = rank_;
    }
  }
  // Adds one step to the current place for the length of a scope. The destructor takes it off
  // again on every way out, so rank_ is back to the caller's place after a return or an exception.
  struct Ranked {
    std::vector<int>& rank;
    explicit Ranked(std::vector<int>& r, int at) : rank(r) { rank.push_back(at); }
    ~Ranked() { rank.pop_back(); }
    Ranked(const Ranked&) = delete;
    Ranked& operator=(const Ranked&) = delete;
  };

  void MessageValue(const Message& message) { MessageValue(message, LayoutOf(message.GetDescriptor(), message)); }

  void MessageValue(const Message& message, const Layout& layout) {
    switch (layout.special) {
      case Special::kStruct: StructValue(message); return;
      case Special::kValue: ValueValue(message); return;
      case Special::kListValue: ListValueValue(message); return;
      case Special::kNone: break;
    }
    const Reflection* r = layout.reflection;
    for (const FieldDescriptor* f : layout.omitted_texts) {
      const Ranked at(rank_, f->index());
      std::string scratch;
      KeepFirstInvalid(utf8::Valid(r->GetStringReference(message, f, &scratch)), f);
    }
    w_.BeginObject();
    for (const Field& field : layout.written) {
      const FieldDescriptor* f = field.descriptor;
      const Ranked at(rank_, f->index());
      switch (field.shape) {
        case Shape::kUnsupported: SetError(internal::UnsupportedField(f, "encoder")); break;
        case Shape::kList: {
          w_.RenderedKey(field.key);
          w_.BeginArray();
          const int n = r->FieldSize(message, f);
          if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            for (int j = 0; j < n; ++j) {
              const Ranked element_at(rank_, j);
              const Message& element = r->GetRepeatedMessage(message, f, j);
              MessageValue(element, ChildLayout(field, element));
            }
          } else {
            for (int j = 0; j < n; ++j) {
              const Ranked element_at(rank_, j);
              Scalar(message, r, f, j);
            }
          }
          w_.EndArray();
          break;
        }
        case Shape::kMessage:
          if (r->HasField(message, f)) {
            w_.RenderedKey(field.key);
            const Message& child = r->GetMessage(message, f);
            MessageValue(child, ChildLayout(field, child));
          }
          break;
        case Shape::kOptionalScalar:
          if (!r->HasField(message, f)) {
            break;
          }
          [[fallthrough]];
        case Shape::kScalar:
          w_.RenderedKey(field.key);
          Scalar(message, r, f, -1);
          break;
      }
    }
    w_.EndObject();
  }

  // One scalar of a supported kind: the field's value, or its element
  // `index` when repeated (index >= 0).
  void Scalar(const Message& message, const Reflection* r, const FieldDescriptor* f, int index) {
    const bool element = index >= 0;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_STRING: {
        std::string scratch;
        const std::string& s = element ? r->GetRepeatedStringReference(message, f, index, &scratch)
                                       : r->GetStringReference(message, f, &scratch);
        // The writer's result tells whether the text was valid, so written text needs no separate
        // check.
        KeepFirstInvalid(w_.String(s), f);
        return;
      }
      case FieldDescriptor::CPPTYPE_BOOL:
        w_.Bool(element ? r->GetRepeatedBool(message, f, index) : r->GetBool(message, f));
        return;
      case FieldDescriptor::CPPTYPE_ENUM: {
        const int number = element ? r->GetRepeatedEnumValue(message, f, index) : r->GetEnumValue(message, f);
        // A number without a name, which an open enum can hold, is written as a bare number: an
        // unknown 7 becomes 7, not a string.
        if (const auto* v = f->enum_type()->FindValueByNumber(number)) {
          w_.String(v->name());
        } else {
          w_.Literal(std::to_string(number));
        }
        return;
      }
      default: return;
    }
  }

  // The well-known types are read through reflection too, by their fields'
  // names.
  void StructValue(const Message& s) {
    const Reflection* r = s.GetReflection();
    const FieldDescriptor* fields = s.GetDescriptor()->FindFieldByName("fields");
    // Nested structs stack their entries above ours in the scratch list.
    const std::size_t base = sorted_.size();
    const int n = r->FieldSize(s, fields);
    for (int i = 0; i < n; ++i) {
      const Message& entry = r->GetRepeatedMessage(s, fields, i);
      const Reflection* er = entry.GetReflection();
      const Descriptor* ed = entry.GetDescriptor();
      sorted_.push_back(StructEntry{er->GetString(entry, ed->map_key()), &er->GetMessage(entry, ed->map_value())});
    }
    std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(base), sorted_.end(),
              [](const StructEntry& a, const StructEntry& b) { return a.key < b.key; });
    const std::size_t count = sorted_.size() - base;
    w_.BeginObject();
    for (std::size_t i = 0; i < count; ++i) {
      const Ranked entry_at(rank_, static_cast<int>(i));
      {
        const Ranked key_at(rank_, 0);
        KeepFirstInvalid(w_.Key(sorted_[base + i].key), fields);
      }
      const Ranked value_at(rank_, 1);
      ValueValue(*sorted_[base + i].value);
    }
    w_.EndObject();
    sorted_.resize(base);
  }

  void ListValueValue(const Message& list) {
    const Reflection* r = list.GetReflection();
    const FieldDescriptor* values = list.GetDescriptor()->FindFieldByName("values");
    w_.BeginArray();
    const int n = r->FieldSize(list, values);
    for (int j = 0; j < n; ++j) {
      const Ranked item_at(rank_, j);
      ValueValue(r->GetRepeatedMessage(list, values, j));
    }
    w_.EndArray();
  }

  void ValueValue(const Message& v) {
    const Reflection* r = v.GetReflection();
    const FieldDescriptor* kind = r->GetOneofFieldDescriptor(v, v.GetDescriptor()->FindOneofByName("kind"));
    if (kind == nullptr) {
      SetError("google.protobuf.Value: none of the oneof fields is set");
      w_.Literal("null");
    } else if (kind->name() == "string_value") {
      std::string scratch;
      KeepFirstInvalid(w_.String(r->GetStringReference(v, kind, &scratch)), kind);
    } else if (kind->name() == "bool_value") {
      w_.Bool(r->GetBool(v, kind));
    } else if (kind->name() == "struct_value") {
      StructValue(r->GetMessage(v, kind));
    } else if (kind->name() == "list_value") {
      ListValueValue(r->GetMessage(v, kind));
    } else {
      SetError("google.protobuf.Value: null and number values are not supported by this encoder");
      w_.Literal("null");
    }
  }

  void SetError(std::string detail) {
    // The first error in writing order is kept, unlike invalid text, which goes by rank.
    if (error_.empty()) {
      error_ = std::move(detail);
    }
  }

  jsonwrite::Writer& w_;
  const EncodeOptions& options_;
  std::unordered_map<const Descriptor*, Layout> layouts_;
  std::vector<int> rank_;
  std::vector<int> first_rank_;
  const FieldDescriptor* first_invalid_ = nullptr;
  std::string error_;
  // A struct's entries being written: the key, and the value's message.
  struct StructEntry {
    std::string key;
    const Message* value;
  };
  std::vector<StructEntry> sorted_;
};

}  // namespace

failure::Status Encode(const google::protobuf::Message& message, jsonwrite::Writer& writer,
                       const EncodeOptions& options) {
  return failure::CatchingOutOfMemory(
      [&] {
        // A new encoder for each call: the cached layouts depend on the fields that these options
        // omit, so they must not be reused with others.
        Encoder encoder(writer, options);
        return encoder.Top(message);
      },
      internal::OutOfMemory);
}

}  // namespace protojson
