// One decision as a message, and a message tree as text.
#include "decision.h"

#include "doctypes/doctypes.h"
#include "jsonwrite/jsonwrite.h"
#include "protojson/protojson.h"
#include "resource/resource.h"

namespace cmd {

// Only sets or appends, so `into` has to arrive empty: on a reused message `add_decisions` would
// leave a second rule beside the first. MessageTree and the sampling in Plan's constructor both
// build their decisions here, so a field set here also reaches the rows written through the plan.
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

DecisionAssertions MessageTree(const DecisionRows& decisions) {
  const Checks& checks = decisions.checks;
  DecisionAssertions document;
  // Each row adds exactly one assertion, so the final count is known up front; protobuf counts
  // repeated elements in `int`, hence the cast.
  document.mutable_assertions()->Reserve(static_cast<int>(checks.size()));
  for (std::size_t row = 0; row < checks.size(); ++row) {
    FillDecision(decisions.shared, checks.Cell(row, kObjectType), checks.Cell(row, kObjectId),
                 checks.Cell(row, kRelation), checks.Cell(row, kSubjectId), checks.Flag(row, kExpected),
                 *document.add_assertions());
  }
  return document;
}

failure::Status RenderTree(const google::protobuf::Message& document, memory::Buffer& out) {
  // The deprecated label is never part of the output document.
  const protojson::EncodeOptions options{{document.GetDescriptor()->file()->pool()->FindFieldByName(
      "tolmar.authorizer.v2.api.PolicyInstance.instance_label")}};
  jsonwrite::Writer writer(out, " ");
  return protojson::Encode(document, writer, options);
}

std::unique_ptr<google::protobuf::Message> AsDocumentType(const DecisionAssertions& document) {
  auto copy = doctypes::New(doctypes::Find("tolmar.ruleshift.api.DecisionAssertions"));
  // The generated classes write their wire form without their descriptors.
  // A text that is not valid UTF-8 does not parse back; the runtime's log
  // of it is no part of the program's output.
  const google::protobuf::LogSilencer quiet;
  std::string wire;
  if (!document.SerializeToString(&wire) || !copy->ParseFromString(wire)) {
    return nullptr;
  }
  return copy;
}

}  // namespace cmd
