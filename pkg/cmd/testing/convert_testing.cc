/*
 * Thin forwarders to the command's own stages and renderers, adding only a copied input, a chosen
 * core count or a buffer that collects the pieces.
 */
#include "cmd/convert_testing.h"

#include "decision.h"
#include "render.h"
#include "stages.h"

namespace cmd::testing {

// The first stage to fail ends the run with its own failure, so nothing is persisted unless both
// load and transform succeed.
failure::Status ConvertOn(const ConvertCmd& cmd, unsigned cores) {
  auto checks = Load(cmd, cores);
  if (!checks) {
    return std::unexpected(std::move(checks.error()));
  }
  const procctx::Context ctx;
  auto decisions = cmd.transform(ctx, std::move(*checks));
  if (!decisions) {
    return std::unexpected(std::move(decisions.error()));
  }
  return Persist(cmd, std::move(*decisions), cores);
}

failure::Result<Checks> ChecksFromText(std::string_view text) {
  // The decoder takes over a buffer, so the text is copied into one first and the caller's stays
  // untouched.
  memory::Buffer input;
  input.Append(text);
  return protojson::DecodeRows(std::move(input), CheckShape());
}

DecisionAssertions MessageTree(const DecisionRows& decisions) {
  // Qualified because the bare name would also find this very function.
  return cmd::MessageTree(decisions);
}

failure::Status RenderTree(const DecisionAssertions& document, memory::Buffer& out) {
  return cmd::RenderTree(document, out);
}

failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out) {
  return RenderRows(decisions, out, kChunk);
}

failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out, std::size_t chunk, bool overlap) {
  return cmd::RenderRows(
      decisions,
      [&](std::string_view text) -> failure::Status {
        // Appends, so what `out` already held stays in front. With `overlap` this runs on the
        // queue's thread, and the captured `out` is still there because the pool waits for every
        // write before the call returns.
        out.Append(text);
        return {};
      },
      chunk, overlap);
}

failure::Status RenderRows(DecisionRows& decisions, const Write& write, std::size_t chunk, bool overlap) {
  return cmd::RenderRows(decisions, write, chunk, overlap);
}

}  // namespace cmd::testing
