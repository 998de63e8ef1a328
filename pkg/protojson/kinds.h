// What the codec makes of a field, decided in one place for the decoder and
// the encoder: which kind of value it holds, and the failure for the kinds
// that neither reads nor writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <google/protobuf/descriptor.h>

namespace protojson::internal {

enum class FieldKind : std::uint8_t {
  kString,
  kBool,
  kEnum,     // written, not read
  kMessage,  // the well-known types among them
  kMap,
  kOther,  // numbers, bytes and google.protobuf.NullValue: neither read nor written
};

// The kind of `field`'s values (of each element, for a list).
FieldKind KindOf(const google::protobuf::FieldDescriptor* field);

// "field F of kind K is not supported by this <codec>", where the codec is
// "decoder" or "encoder".
std::string UnsupportedField(const google::protobuf::FieldDescriptor* field, std::string_view codec);

}  // namespace protojson::internal
