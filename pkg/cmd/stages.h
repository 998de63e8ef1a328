// The stages that use the process's cores, on a given number of them: the
// command asks for every core it may use; a test may ask for more than the
// machine has.
#pragma once

#include "cmd/convert.h"

namespace cmd {

failure::Result<Checks> Load(const ConvertCmd& cmd, unsigned cores);
failure::Status Persist(const ConvertCmd& cmd, DecisionRows decisions, unsigned cores);

}  // namespace cmd
