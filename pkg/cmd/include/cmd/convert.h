// The convert command: a record of options that the command line fills, and
// its run as load, transform and persist.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/arena.h>

#include "cli/cli.h"
#include "failure/failure.h"
#include "procctx/procctx.h"
#include "ruleshift.pb.h"

namespace cmd {

// A message together with the arena it lives on; the memory goes when the
// owner does.
template <class T>
class Owned {
 public:
  explicit Owned(std::unique_ptr<google::protobuf::Arena> arena)
      : arena_(std::move(arena)), message_(google::protobuf::Arena::CreateMessage<T>(arena_.get())) {}
  T& operator*() const { return *message_; }
  T* operator->() const { return message_; }
  T* get() const { return message_; }

 private:
  std::unique_ptr<google::protobuf::Arena> arena_;
  T* message_;
};

using CheckAssertions = tolmar::ruleshift::api::CheckAssertions;
using DecisionAssertions = tolmar::ruleshift::api::DecisionAssertions;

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
  failure::Result<Owned<CheckAssertions>> load(const procctx::Context& ctx) const;
  // Builds one decision per check. Takes the checks, so that their memory is
  // released as soon as the decisions exist; fails only when memory runs out.
  failure::Result<Owned<DecisionAssertions>> transform(const procctx::Context& ctx,
                                                       Owned<CheckAssertions> checks) const;
  // Writes the decision document to the selected destination.
  failure::Status persist(const procctx::Context& ctx, const DecisionAssertions& decisions) const;

 private:
  failure::Status RunStages(const procctx::Context& ctx) const;
  failure::Result<Owned<CheckAssertions>> Load(const procctx::Context& ctx) const;
  failure::Result<Owned<DecisionAssertions>> Transform(const procctx::Context& ctx,
                                                       Owned<CheckAssertions> checks) const;
  failure::Status Persist(const procctx::Context& ctx, const DecisionAssertions& decisions) const;
};

}  // namespace cmd
