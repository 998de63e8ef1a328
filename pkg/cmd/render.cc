// Writing the decision document: row by row through the plan, or from its
// message tree.
#include "render.h"
#include "jsonwrite/jsonwrite.h"
#include "protojson/protojson.h"
#include "resource/resource.h"
#include "tolmar/authorizer/v2/api/policy_instance.pb.h"

namespace cmd {

void FillDecision(const SharedValues& shared, std::string_view object_type, std::string_view object_id,
                  std::string_view relation, std::string_view subject_id, bool expected,
                  tolmar::ruleshift::api::DecisionAssertion& into) {
  auto* request = into.mutable_check_decision();
  auto* policy = request->mutable_policy_context();
  policy->set_path(shared.policy_path);
  policy->add_decisions(shared.policy_rule);
  auto* identity = request->mutable_identity_context();
  identity->set_identity(std::string(subject_id));
  identity->set_type(shared.identity_type);
  *request->mutable_resource_context() = resource::Context{object_type, object_id, relation}.Struct();
  request->mutable_policy_instance()->set_name(shared.policy_name);
  into.set_expected(expected);
}

DecisionAssertions Tree(const DecisionRows& decisions) {
  const Checks& checks = decisions.checks;
  DecisionAssertions document;
  document.mutable_assertions()->Reserve(static_cast<int>(checks.size()));
  for (std::size_t row = 0; row < checks.size(); ++row) {
    FillDecision(decisions.shared, checks.Cell(row, kObjectType), checks.Cell(row, kObjectId),
                 checks.Cell(row, kRelation), checks.Cell(row, kSubjectId), checks.Flag(row, kExpected),
                 *document.add_assertions());
  }
  return document;
}

// Proto3 JSON with field names, defaults written, one space of indentation.
failure::Status RenderTree(const DecisionAssertions& document, memory::Buffer& out) {
  // The deprecated label is never part of the output document.
  static const protojson::EncodeOptions options{
      {tolmar::authorizer::v2::api::PolicyInstance::descriptor()->FindFieldByName("instance_label")}};
  jsonwrite::Writer writer(out, " ");
  return protojson::Encode(document, writer, options);
}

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
    return RenderTree(Tree(decisions), out);
  }
  // Only a first size: the writer grows the buffer as escapes need.
  (void)out.TryReserve(plan.SizeHint(checks));
  plan.Render(checks, out);
  return {};
}

}  // namespace cmd
