// Writing the decision document (for persist): row by row through a plan
// of the shared values, or from the message tree when no plan can be cut.
#pragma once

#include "cmd/convert.h"
#include "failure/failure.h"
#include "memory/memory.h"

namespace cmd {

// The text of the decision document, row by row through a plan of the
// shared values made for it, giving back the memory of the rows behind it
// (or from the message tree when the plan could not be cut). Fails like
// RenderTree, and when a shared value is not valid UTF-8 and there is a
// decision to write.
failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out);

}  // namespace cmd
