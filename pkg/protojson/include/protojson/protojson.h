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

// Clears `message` and fills it from `input`. Keys are matched by JSON name,
// then by field name; bracketed keys are looked up among the types of the
// message's own pool; unknown members are discarded with their values; messages and
// discarded values nest at most 10000 deep. Supported field kinds: strings,
// booleans, messages, and lists of those. DecodeRows (rows.h) reads the same
// documents by the same walk.
failure::Status Decode(std::string_view input, google::protobuf::Message& message);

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
