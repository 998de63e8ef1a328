// The codec's failures, shared by the decoder and the encoder: "proto:", a
// no-break space, then a body. Positions are byte offsets into the input,
// shown as line and column.
#pragma once

#include <cstddef>
#include <string_view>

#include "failure/failure.h"

namespace protojson::internal {

// "proto:" and the no-break space that starts every codec failure.
inline constexpr std::string_view kPrefix = "proto:\u00a0";

// The detail alone.
failure::Failure WithoutPosition(std::string_view detail);
// The detail that memory ran out.
failure::Failure OutOfMemory();
// "syntax error (line L:C): <detail>" at byte `pos` of `input`.
failure::Failure SyntaxError(std::string_view input, std::size_t pos, std::string_view detail);
// "(line L:C): <detail>" at byte `pos` of `input`.
failure::Failure FieldError(std::string_view input, std::size_t pos, std::string_view detail);

}  // namespace protojson::internal
