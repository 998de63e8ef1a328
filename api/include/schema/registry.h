// The process-wide registry of schema types. The schema files register when
// the program first asks for a type of theirs, not at start-up; this
// registers every one of them, each after the files it imports, so that a
// lookup by name finds any type the program links.
#pragma once

#include <google/protobuf/descriptor.h>

namespace schema {

const google::protobuf::DescriptorPool* Registry();

}  // namespace schema
