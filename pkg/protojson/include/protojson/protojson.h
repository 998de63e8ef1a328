// The proto3 JSON mapping, driven by descriptors and filled or read through
// protobuf reflection. Failure texts begin with "proto:" and a no-break
// space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "failure/failure.h"
#include "jsonwrite/jsonwrite.h"

namespace protojson {

struct DecodeOptions {
  // Skip members whose key names no field, instead of failing.
  bool discard_unknown = true;
  // Nesting allowance for messages and skipped values; 0 selects 10000.
  int recursion_limit = 0;
};

// Clears `message` and fills it from `input`. Keys are matched by JSON name,
// then by field name; bracketed keys are looked up among the registered
// types. Supported field kinds: strings, booleans, messages, and lists of
// those.
failure::Status Decode(std::string_view input, google::protobuf::Message& message, const DecodeOptions& options = {});

// The member keys of every object in the JSON text `text`, decoded, one list
// per object in the order the objects open. For checks of a document's shape
// that need no schema; fails as the decoder would on malformed text.
failure::Result<std::vector<std::vector<std::string>>> ObjectKeys(std::string_view text);

struct EncodeOptions {
  // Fields left out of the output (their values are still checked).
  std::vector<const google::protobuf::FieldDescriptor*> omit;
};

// Writes `message` with field names as keys in byte order, default values
// included, unset message and optional fields left out, enumerations by
// name, and google.protobuf.Struct, Value and ListValue as plain JSON.
// Strings, truth values, enumerations and messages, single or repeated, are
// supported; maps, bytes, numbers and null values fail as "not supported",
// as the decoder does. A string that is not valid UTF-8 fails, naming the
// first such field in declaration order.
failure::Status Encode(const google::protobuf::Message& message, jsonwrite::Writer& writer,
                       const EncodeOptions& options = {});

}  // namespace protojson
