/*
 * Builds a protobuf Struct from three borrowed views, copying each text so that the result does
 * not depend on their storage.
 */
#include "resource/resource.h"

#include <string>

namespace resource {

google::protobuf::Struct Context::Struct() const {
  google::protobuf::Struct out;
  auto& fields = *out.mutable_fields();
  fields[std::string("object_type")].set_string_value(std::string(object_type));
  fields[std::string("object_id")].set_string_value(std::string(object_id));
  fields[std::string("relation")].set_string_value(std::string(relation));
  return out;
}

}  // namespace resource
