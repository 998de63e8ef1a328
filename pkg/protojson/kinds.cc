/*
 * Sorts fields by their descriptors alone and words the refusal of unsupported ones; both
 * functions ask is_map() before looking at the declared type.
 */
#include "kinds.h"

#include <google/protobuf/descriptor.h>

namespace protojson::internal {

using google::protobuf::FieldDescriptor;

FieldKind KindOf(const FieldDescriptor* field) {
  // A map field is declared as a repeated message of entries, so the switch would take it for
  // kMessage.
  if (field->is_map()) {
    return FieldKind::kMap;
  }
  switch (field->type()) {
    case FieldDescriptor::TYPE_STRING: return FieldKind::kString;
    case FieldDescriptor::TYPE_BOOL: return FieldKind::kBool;
    case FieldDescriptor::TYPE_MESSAGE:
    case FieldDescriptor::TYPE_GROUP: return FieldKind::kMessage;
    case FieldDescriptor::TYPE_ENUM:
      // By name: the document types have a NullValue of their own.
      return field->enum_type()->full_name() == "google.protobuf.NullValue" ? FieldKind::kOther : FieldKind::kEnum;
    default: return FieldKind::kOther;
  }
}

std::string UnsupportedField(const FieldDescriptor* field, std::string_view codec) {
  // type_name() would say "message" for a map.
  return "field " + field->full_name() + " of kind " + (field->is_map() ? std::string("map") : field->type_name()) +
         " is not supported by this " + std::string(codec);
}

}  // namespace protojson::internal
