// Writing the decision document (for persist): row by row through a plan
// of the shared values, or from the message tree when no plan can be cut.
#pragma once

#include "cmd/convert.h"
#include "failure/failure.h"
#include "memory/memory.h"

namespace cmd {

// How much of the document is rendered before it is handed on.
inline constexpr std::size_t kChunk = std::size_t{4} << 20;

// Writes the text of the decision document through `write`, in order, in
// pieces of about `chunk` bytes: row by row through a plan of the shared
// values made for it, giving back the memory of the rows behind it (or
// whole from the message tree when the plan could not be cut). Every
// failure but `write`'s comes before the first byte: like RenderTree's,
// a shared value that is not valid UTF-8 when there is a decision to
// write, and memory that runs out. With `overlap`, the pieces are written in
// order on a thread of their own while the next are rendered (into buffers
// of their own); the pieces, their order and the first failure are the
// same.
failure::Status RenderRows(DecisionRows& decisions, const Write& write, std::size_t chunk = kChunk,
                           bool overlap = false);

}  // namespace cmd
