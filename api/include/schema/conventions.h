// Conventions of the schema types that the generated C++ classes do not
// offer under a name of their own. Everything else is the generated API:
// Clear() resets, ShortDebugString() renders, GetDescriptor() and
// GetReflection() give the reflective view, and the generated _Parse and
// _Name functions are the enumeration lookup tables.
#pragma once

#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace schema {

// The one-line text rendering; "<nil>" for an absent message.
std::string String(const google::protobuf::Message* message);

// The declared name of `number`, or the number in decimal digits.
std::string EnumString(const google::protobuf::EnumDescriptor* type, int number);

// The older descriptor accessor: the gzip stream of the schema file's
// serialized FileDescriptorProto (made once per file, the same bytes on
// every call) and the type's index path in that file.
struct LegacyDescriptor {
  const std::string& gzipped_file;
  std::vector<int> path;
};
LegacyDescriptor Descriptor(const google::protobuf::Descriptor* type);
LegacyDescriptor EnumDescriptor(const google::protobuf::EnumDescriptor* type);

}  // namespace schema
