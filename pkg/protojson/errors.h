// The codec's failures, shared by the decoder and the encoder: "proto:", a
// no-break space, then a body. Positions are byte offsets into the input,
// shown as line and column.
#pragma once

#include <cstddef>
#include <string_view>

#include "failure/failure.h"
#include "memory/memory.h"

namespace protojson::internal {

// "proto:" and the no-break space that starts every codec failure.
inline constexpr std::string_view kPrefix = "proto:\u00a0";

// The detail alone.
failure::Failure WithoutPosition(std::string_view detail);
// The detail that memory ran out.
failure::Failure OutOfMemory();
// A stretch of the input written over after it was read: an escaped text
// replaced by its decoding. Positions count it as it was written: no line
// feed (a string holds none as it is) and `runes` characters.
struct Overwritten {
  std::size_t begin;
  std::size_t end;
  std::size_t runes;
};

// "syntax error (line L:C): <detail>" at byte `pos` of `input`, whose
// `overwritten` stretches (in input order) count as they were written.
failure::Failure SyntaxError(std::string_view input, const memory::Array<Overwritten>& overwritten, std::size_t pos,
                             std::string_view detail);
// "(line L:C): <detail>" at byte `pos` of `input`, likewise.
failure::Failure FieldError(std::string_view input, const memory::Array<Overwritten>& overwritten, std::size_t pos,
                            std::string_view detail);

}  // namespace protojson::internal
