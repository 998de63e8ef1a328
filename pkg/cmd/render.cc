// Writing the decision document: row by row through the plan, or from its
// message tree.
#include "render.h"

#include "decision.h"
#include "plan.h"

namespace cmd {

failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out) {
  Checks& checks = decisions.checks;
  if (checks.size() == 0) {
    return RenderTree(DecisionAssertions(), out);
  }
  const Plan plan(decisions.shared);
  if (plan.failure()) {
    return std::unexpected(*plan.failure());
  }
  if (!plan.usable()) {
    return RenderTree(MessageTree(decisions), out);
  }
  // Only a first size: the writer grows the buffer as escapes need.
  (void)out.TryReserve(plan.SizeHint(checks));
  plan.Render(checks, out);
  return {};
}

}  // namespace cmd
