#include "cmd/convert_testing.h"

#include "decision.h"
#include "plan.h"
#include "render.h"
#include "stages.h"

namespace cmd::testing {
namespace {

// A plan's texts, each piece on lines of its own.
std::string Joined(const Plan& plan) {
  const auto texts = plan.Texts();
  if (!texts) {
    return plan.failure() ? "failure: " + plan.failure()->message : "not usable";
  }
  std::string joined = "head\n" + std::string(texts->head) + "\nslots\n";
  for (std::size_t slot : texts->slots) {
    joined += std::to_string(slot) + " ";
  }
  for (std::string_view inner : texts->inner) {
    joined += "\ninner\n" + std::string(inner);
  }
  for (std::size_t flag = 0; flag < 2; ++flag) {
    joined += "\nbetween\n" + std::string(texts->between[flag]) + "\ntail\n" + std::string(texts->tail[flag]);
  }
  return joined;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> LearntAndBuiltPlans(const SharedValues& shared) {
  const PlanTexts* built = BuiltPlan(shared.identity_type);
  if (built == nullptr) {
    return std::nullopt;
  }
  return std::pair{Joined(Plan(shared)), Joined(Plan(shared, *built))};
}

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
  memory::Buffer input;
  input.Append(text);
  return protojson::DecodeRows(std::move(input), CheckShape());
}

DecisionAssertions MessageTree(const DecisionRows& decisions) {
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
        out.Append(text);
        return {};
      },
      chunk, overlap);
}

failure::Status RenderRows(DecisionRows& decisions, const Write& write, std::size_t chunk, bool overlap) {
  return cmd::RenderRows(decisions, write, chunk, overlap);
}

}  // namespace cmd::testing
