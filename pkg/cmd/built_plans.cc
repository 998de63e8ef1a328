// The plans that the build learnt, one for each identity type, with the
// option texts left out: a run with options of valid UTF-8 fills in its own
// instead of learning the plan again.
#include "plan.h"
#include "utf8/utf8.h"

namespace cmd {
namespace {

#include "plans.inc"

}  // namespace

const PlanTexts* BuiltPlan(int identity_type) {
  for (const PlanTexts& texts : kBuiltPlans) {
    if (texts.identity_type == identity_type) {
      return &texts;
    }
  }
  return nullptr;
}

Plan PlanFor(const SharedValues& shared) {
  // Texts that are not valid UTF-8 fail as the plan learnt for them says.
  const PlanTexts* built = BuiltPlan(shared.identity_type);
  if (built != nullptr && utf8::Valid(shared.policy_name) && utf8::Valid(shared.policy_path) &&
      utf8::Valid(shared.policy_rule)) {
    return Plan(shared, *built);
  }
  return Plan(shared);
}

}  // namespace cmd
