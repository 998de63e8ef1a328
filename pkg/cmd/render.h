// How decisions are written (by persist): the encoder's own rendering of two
// sample decisions, cut around their texts (the plan, plan.cc), and the
// document written row by row through it. The message tree of the same
// document is the definition, and what is written when a plan cannot be
// cut.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
DecisionAssertions Tree(const DecisionRows& decisions);

// The text of a decision document from its message tree, as the output
// shows it: proto3 JSON with field names and defaults, one space of
// indentation, without the deprecated instance label.
failure::Status RenderTree(const DecisionAssertions& document, memory::Buffer& out);

// The text of the decision document, row by row through a plan of the
// shared values made for it, giving back the memory of the rows behind it
// (or from the message tree when the plan could not be cut). Fails like
// RenderTree, and when a shared value is not valid UTF-8 and there is a
// decision to write.
failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out);

class Plan {
 public:
  // Learns how decisions with `shared` are written.
  explicit Plan(const SharedValues& shared);

  // The failure that every document with at least one decision meets: a
  // shared value that is not valid UTF-8.
  const std::optional<failure::Failure>& failure() const { return failure_; }
  // Whether the rendering could be cut; when not, documents are written
  // from their message tree.
  bool usable() const { return usable_; }

  // The size of the text of `checks`, exact unless a cell needs escapes.
  std::size_t SizeHint(const Checks& checks) const;
  // Writes the document of `checks` (at least one row) into `out`, giving
  // back the memory of the rows behind it.
  void Render(Checks& checks, memory::Buffer& out) const;

 private:
  bool Cut(std::string_view text, bool first, bool second, const std::string& marker);

  std::optional<failure::Failure> failure_;
  bool usable_ = false;
  std::string head_;                    // before the first row
  std::vector<std::size_t> slots_;      // the column each text slot shows, in text order
  std::vector<std::string> inner_;      // between a row's slots
  std::array<std::string, 2> between_;  // after a row and before the next, by its flag
  std::array<std::string, 2> tail_;     // after the last row, by its flag
};

}  // namespace cmd
