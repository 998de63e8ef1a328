// For tests, fuzzers and benchmarks only: checks from a text, and the two
// ways the command writes a decision document, so that they can be
// compared.
#pragma once

#include <string>
#include <utility>

#include "cmd/convert.h"
#include "failure/failure.h"
#include "memory/memory.h"

namespace cmd::testing {

// The command's conversion with its stages on `cores` cores, however many
// the machine has.
failure::Status ConvertOn(const ConvertCmd& cmd, unsigned cores);

// The checks of the check-assertion document `text`, as load decodes them.
failure::Result<Checks> ChecksFromText(std::string_view text);

// The decision document as a message tree.
DecisionAssertions MessageTree(const DecisionRows& decisions);
// The text of a message tree, as the output shows it.
failure::Status RenderTree(const DecisionAssertions& document, memory::Buffer& out);
// The text written row by row through the plan, as persist writes it: in
// the pieces persist hands on, or of about `chunk` bytes.
failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out);
failure::Status RenderRows(DecisionRows& decisions, memory::Buffer& out, std::size_t chunk, bool overlap = false);
// The same through `write`.
failure::Status RenderRows(DecisionRows& decisions, const Write& write, std::size_t chunk, bool overlap);

}  // namespace cmd::testing
