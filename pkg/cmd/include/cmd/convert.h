// The convert command: a record of options that the command line fills, its
// run as load, transform and persist, and what each stage hands the next.
//
// The document travels as rows, not as message trees: `load` reads each
// check assertion into one row of cells, `transform` adds the values every
// decision shares, and `persist` writes the rows through a plan of how each
// decision is written (cut from the encoder's own rendering of samples).
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cmd/about.h"
#include "failure/failure.h"
#include "procctx/procctx.h"
#include "protojson/rows.h"
#include "ruleshift.pb.h"

namespace cmd {

using CheckAssertions = tolmar::ruleshift::api::CheckAssertions;
using DecisionAssertions = tolmar::ruleshift::api::DecisionAssertions;

// What `load` yields: one row per check assertion, in document order, with
// the cells below. An assertion without a check has empty texts.
using Checks = protojson::Rows;
enum Column : std::size_t { kObjectType, kObjectId, kRelation, kSubjectId, kExpected };
// How a check-assertion document becomes Checks.
const protojson::RowShape& CheckShape();

// Where a rendered document goes, a piece at a time, in order.
using Write = std::function<failure::Status(std::string_view)>;

// What every decision carries besides its check's cells.
struct SharedValues {
  tolmar::authorizer::v2::api::IdentityType identity_type{};
  std::string policy_name;
  std::string policy_path;
  std::string policy_rule;
};

// What `transform` yields: the decision document as rows. Decision i is made
// of check row i and the shared values.
struct DecisionRows {
  Checks checks;
  SharedValues shared;
};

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
  static std::vector<cli::Flag<ConvertCmd>> Flags();
  // The record that the command line `args` fills, the help screen, the
  // usage and the parse error going to standard output and error; or how
  // the parser ended instead (help printed, status 0; a parse error, 1).
  static std::expected<ConvertCmd, cli::Ended> FromCommandLine(const std::vector<std::string>& args);

  // Prints the version line, or converts. Memory that runs out in any step
  // is that step's failure, "cannot allocate memory".
  failure::Status Run(const procctx::Context& ctx) const;

  // Reads the selected input whole and decodes it.
  failure::Result<Checks> load(const procctx::Context& ctx) const;
  // The checks with the values every decision shares: decision i is made
  // of check i. Fails only when memory runs out.
  failure::Result<DecisionRows> transform(const procctx::Context& ctx, Checks checks) const;
  // Writes the decision document to the selected destination. Gives back
  // the memory of the rows behind it as it goes.
  failure::Status persist(const procctx::Context& ctx, DecisionRows decisions) const;
};

}  // namespace cmd
