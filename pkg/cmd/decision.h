// One decision as a message: the tree of a decision document, and its text
// as the encoder writes it. The message tree is the definition of the
// output; the plan (plan.h) only learns from it how to write rows faster.
#pragma once

#include <memory>
#include <string_view>

#include "cmd/convert.h"
#include "failure/failure.h"
#include "memory/memory.h"

namespace cmd {

// Fills `into` with the decision for one check, fresh, with `shared`.
void FillDecision(const SharedValues& shared, std::string_view object_type, std::string_view object_id,
                  std::string_view relation, std::string_view subject_id, bool expected,
                  tolmar::ruleshift::api::DecisionAssertion& into);

// The whole decision document as a message tree: one DecisionAssertion per
// check, each built fresh.
DecisionAssertions MessageTree(const DecisionRows& decisions);

// The text of a decision document from its message tree, as the output
// shows it: proto3 JSON with field names and defaults, one space of
// indentation, without the deprecated instance label. `document` is a
// DecisionAssertions of the generated classes or of the document types.
failure::Status RenderTree(const google::protobuf::Message& document, memory::Buffer& out);

// `document` as a message of the document types (doctypes.h), which a run
// renders without building the whole schema files, as the generated
// classes' reflection would; nullptr when a text in it is not valid UTF-8
// or its wire form is over the runtime's 2 GiB.
std::unique_ptr<google::protobuf::Message> AsDocumentType(const DecisionAssertions& document);

}  // namespace cmd
