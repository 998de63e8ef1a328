// The resource context of a decision: the object and relation a check is
// about, as a google.protobuf.Struct of three string values.
#pragma once

#include <string_view>

#include <google/protobuf/struct.pb.h>

namespace resource {

struct Context {
  std::string_view object_type;
  std::string_view object_id;
  std::string_view relation;

  // A new Struct with the entries "object_type", "object_id" and
  // "relation", each a string value holding the text unchanged.
  google::protobuf::Struct Struct() const;
};

}  // namespace resource
