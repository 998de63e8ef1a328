// For tests and fuzzers only: views of a JSON text and of decoded rows that
// the product does not need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/message.h>

#include "failure/failure.h"
#include "protojson/rows.h"

namespace protojson::testing {

// The member keys of every object in the JSON text `text`, decoded, one list
// per object in the order the objects open. Fails as the decoder would on
// malformed text.
failure::Result<std::vector<std::vector<std::string>>> ObjectKeys(std::string_view text);

// Whether `rows` holds, row by row, the fields that `shape`'s columns name
// in `document` (a message of the shape's document type): the two sinks of
// the decoder agree.
bool SameCells(const Rows& rows, const google::protobuf::Message& document, const RowShape& shape);

}  // namespace protojson::testing
