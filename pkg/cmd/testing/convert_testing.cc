#include "cmd/convert_testing.h"

#include "render.h"

namespace cmd::testing {

DecisionAssertions Tree(const DecisionRows& decisions) {
  return cmd::Tree(decisions);
}

failure::Status RenderTree(const DecisionAssertions& document, memory::Buffer& out) {
  return cmd::RenderTree(document, out);
}

failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out) {
  return cmd::RenderRows(decisions, out);
}

}  // namespace cmd::testing
