// The convert command: a record of options that the command line fills, and
// its run as load, transform and persist.
//
// The document travels as rows, not as message trees: `load` reads each
// check assertion into one row of texts, `transform` adds a plan of how
// every decision is written (cut from the encoder's own rendering of a
// sample), and `persist` writes the rows through that plan into one buffer.
// The message types stay the definition: Decisions::Message() builds the
// whole tree that the rows stand for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "failure/failure.h"
#include "memory/memory.h"
#include "procctx/procctx.h"
#include "protojson/rows.h"
#include "ruleshift.pb.h"

namespace cmd {

using CheckAssertions = tolmar::ruleshift::api::CheckAssertions;
using DecisionAssertions = tolmar::ruleshift::api::DecisionAssertions;

// The loaded document: one row per check assertion, in document order, with
// the cells below. An assertion without a check has empty texts.
using Checks = protojson::Rows;
enum Column : std::size_t { kObjectType, kObjectId, kRelation, kSubjectId, kExpected };
// How a check-assertion document becomes Checks.
const protojson::RowShape& CheckShape();

class Plan;

// What the transformation yields: the checks, the options every decision
// carries, and the plan for writing them.
struct Decisions {
  Decisions();
  Decisions(Decisions&&) noexcept;
  Decisions& operator=(Decisions&&) noexcept;
  ~Decisions();

  Checks checks;
  tolmar::authorizer::v2::api::IdentityType identity_type{};
  std::string policy_name;
  std::string policy_path;
  std::string policy_rule;
  std::unique_ptr<Plan> plan;

  // The whole decision document as a message tree: one DecisionAssertion
  // per check, each built fresh.
  DecisionAssertions Message() const;
};

// The text of the decision document: row by row through the plan, giving
// back the memory of the checks behind it (or from the message tree when the
// plan could not be cut). Fails like RenderMessage.
failure::Status Render(Decisions& decisions, memory::Buffer& out);
// The text of a decision document from its message tree, as the output
// shows it: the reference the plan is cut from.
failure::Status RenderMessage(const DecisionAssertions& document, memory::Buffer& out);

// The program's name and what it does, as help, errors and manual say them.
inline constexpr const char* kProgram = "ruleshift";
inline constexpr const char* kDescription =
    "converts directory check assertions into authorizer check_decision assertions";

struct ConvertCmd {
  std::string Input;
  std::string Output;
  std::string PolicyName;
  std::string PolicyPath;
  std::string PolicyRule;
  std::string IdentityType;
  bool StdIn = false;
  bool Version = false;

  // The command-line flags, bound to this record's fields.
  std::vector<cli::Flag> Flags();

  // Prints the version line, or converts. Memory that runs out in any step
  // is that step's failure, "cannot allocate memory" in its own form.
  failure::Status Run(const procctx::Context& ctx) const;

  // Reads the selected input whole and decodes it.
  failure::Result<Checks> load(const procctx::Context& ctx) const;
  // One decision per check, in order. Fails only when memory runs out.
  failure::Result<Decisions> transform(const procctx::Context& ctx, Checks checks) const;
  // Writes the decision document to the selected destination. Gives back
  // the memory of the checks as it goes.
  failure::Status persist(const procctx::Context& ctx, Decisions decisions) const;

 private:
  failure::Status RunStages(const procctx::Context& ctx) const;
  failure::Result<Checks> Load() const;
  Decisions Transform(Checks checks) const;
  failure::Status Persist(Decisions decisions) const;
};

}  // namespace cmd
