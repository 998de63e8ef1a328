// The plans that the build learnt, one for each identity type, with the
// option texts left out: a run with options of valid UTF-8 fills in its own
// instead of learning the plan again.
#include "plan.h"
#include "utf8/utf8.h"

namespace cmd {
namespace {

#include "plans.inc"

}  // namespace

Plan PlanFor(const SharedValues& shared) {
  // Texts that are not valid UTF-8 fail as the plan learnt for them says.
  if (utf8::Valid(shared.policy_name) && utf8::Valid(shared.policy_path) && utf8::Valid(shared.policy_rule)) {
    for (const PlanTexts& texts : kBuiltPlans) {
      if (texts.identity_type == shared.identity_type) {
        return Plan(shared, texts);
      }
    }
  }
  return Plan(shared);
}

}  // namespace cmd
