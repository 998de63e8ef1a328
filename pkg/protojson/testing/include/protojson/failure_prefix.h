// For tests and fuzzers only: how every failure of the codec starts, as its
// users see it. Header-only, so that the end-to-end tests can hold their
// expectations to it without linking the codec.
#pragma once

#include <string_view>

namespace protojson::testing {

// "proto:" and a no-break space.
inline constexpr std::string_view kFailurePrefix = "proto:\u00a0";

}  // namespace protojson::testing
