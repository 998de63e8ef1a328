// The process-wide registry of schema types. The schema files register when
// the program first asks for a type of theirs, not at start-up; this
// registers every one of them, each after the files it imports, so that a
// lookup by name finds any type the program links.
#pragma once

#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>

namespace schema {

const google::protobuf::DescriptorPool* Registry();

// The schema files, and the files they import (the runtime's own among
// them), that the process-wide pool holds so far, by name: none until the
// program asks for a type of theirs.
std::vector<std::string> FilesAdded();

}  // namespace schema
