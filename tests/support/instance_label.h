// The deprecated instance label of a policy instance, read on purpose by the
// tests that hold it empty (the decision documents leave it out).
#pragma once

#include <string>

#include "tolmar/authorizer/v2/api/policy_instance.pb.h"

namespace instance_label {

inline const std::string& Of(const tolmar::authorizer::v2::api::PolicyInstance& instance) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return instance.instance_label();
#pragma GCC diagnostic pop
}

}  // namespace instance_label
