// Writing the decision document: row by row through the plan, or from its
// message tree.
#include "render.h"

#include <array>
#include <span>

#include "decision.h"
#include "plan.h"

namespace cmd {

namespace {

// The whole document from its message tree, written at once.
failure::Status WriteTree(const google::protobuf::Message& document, const Write& write) {
  memory::Buffer text;
  if (auto rendered = RenderTree(document, text); !rendered) {
    return rendered;
  }
  return write(text.view());
}

}  // namespace

failure::Status RenderRows(DecisionRows& decisions, const Write& write, std::size_t chunk, bool overlap) {
  Checks& checks = decisions.checks;
  if (checks.size() == 0) {
    return WriteTree(*AsDocumentType(DecisionAssertions()), write);
  }
  const Plan plan(decisions.shared);
  if (plan.failure()) {
    return std::unexpected(*plan.failure());
  }
  if (!plan.usable()) {
    return WriteTree(MessageTree(decisions), write);
  }
  // A document that fits in one piece is written at once, from a buffer
  // no bigger than it can be.
  if (const std::size_t most = plan.MostBytes(checks.size(), checks.input_size()); most < chunk) {
    chunk = most;
    overlap = false;
  }
  // All the memory the rendering takes, had before the first byte: with
  // `overlap`, buffers for the pieces waiting to be written too (the
  // writing is the slower, so it always has the next piece at hand).
  std::array<memory::Buffer, 1 + kWaitingPieces> buffers;
  const std::size_t used = overlap ? buffers.size() : 1;
  for (std::size_t i = 0; i < used; ++i) {
    if (!buffers[i].TryReserve(plan.Room(chunk))) {
      return std::unexpected(failure::Failure{failure::kOutOfMemory});
    }
  }
  WritePool pool{std::span(buffers).first(used), write};
  plan.Render(checks, pool, chunk);
  return pool.Finish();
}

}  // namespace cmd
