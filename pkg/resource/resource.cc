#include "resource/resource.h"

#include <string>

namespace resource {

google::protobuf::Struct Context::Struct() const {
  google::protobuf::Struct out;
  FillStruct(out);
  return out;
}

void Context::FillStruct(google::protobuf::Struct& into) const {
  auto& fields = *into.mutable_fields();
  fields[std::string("object_type")].set_string_value(std::string(object_type));
  fields[std::string("object_id")].set_string_value(std::string(object_id));
  fields[std::string("relation")].set_string_value(std::string(relation));
}

}  // namespace resource
