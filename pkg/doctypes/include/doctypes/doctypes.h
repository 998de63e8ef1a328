// The message types of the input and output documents, each kind in a pool
// of its own, built from the sets the build writes (generate.cc) when first
// needed: a run builds the few types it reads and writes, not the whole of
// their schema files. Full names, field names, numbers, kinds and JSON
// names are the schema files' own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace doctypes {

// The document type of that full name, or nullptr.
const google::protobuf::Descriptor* Find(const std::string& full_name);

// The number of the value `name` of the document enumeration type `type`
// (a full name), found without building any type; nullopt when either is
// not declared.
std::optional<int> EnumNumber(std::string_view type, std::string_view name);

// A new, empty message of `type`, one of Find's: a dynamic message, its
// google.protobuf.Struct too.
std::unique_ptr<google::protobuf::Message> New(const google::protobuf::Descriptor* type);

}  // namespace doctypes
