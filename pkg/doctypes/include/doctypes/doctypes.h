// The message types of the input and output documents in a pool of their
// own, built from the set the build writes (generate.cc): a run builds the
// few types it reads and writes, not the whole of their schema files. Full
// names, field names, numbers, kinds and JSON names are the schema files'
// own.
#pragma once

#include <memory>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace doctypes {

// The document type of that full name, or nullptr.
const google::protobuf::Descriptor* Find(const std::string& full_name);

// A new, empty message of `type`, one of Find's: a dynamic message, its
// google.protobuf.Struct too.
std::unique_ptr<google::protobuf::Message> New(const google::protobuf::Descriptor* type);

}  // namespace doctypes
