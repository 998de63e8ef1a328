// A buffer's growth at the top of the size type: every size that no address
// space can hold is refused, never wrapped to a small one.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "capacity.h"
#include "memory/memory.h"
#include "pages.h"

namespace {

constexpr std::size_t kTop = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kHuge = memory::pages::kHugePage;

TEST(Capacity, GrowsByItsRule) {
  EXPECT_EQ(memory::GrownCapacity(0, 1), memory::kMinSize);
  EXPECT_EQ(memory::GrownCapacity(1000, 1001), 2000U);
  EXPECT_EQ(memory::GrownCapacity(1000, 5000), 5000U);
  // A region: an eighth more, in whole huge pages.
  EXPECT_EQ(memory::GrownCapacity(16 * kHuge, 16 * kHuge + 1), 18 * kHuge);
  EXPECT_EQ(memory::GrownCapacity(kHuge - 1, kHuge), 2 * kHuge);
}

TEST(Capacity, SizesNearTheTopAreRefusedNotWrapped) {
  struct Case {
    const char* what;
    std::size_t capacity;
    std::size_t want;
  };
  for (const Case& c : {
           Case{"the top itself", 0, kTop},
           Case{"rounding would wrap", kHuge, kTop - kHuge},
           Case{"a fresh region's alignment slack would wrap", kHuge, kTop - 2 * kHuge + 1},
           Case{"an eighth more would wrap", kTop - kTop / 16, kTop - kTop / 16 + 1},
       }) {
    EXPECT_EQ(memory::GrownCapacity(c.capacity, c.want), 0U) << c.what;
  }
  // The largest size that can be had is a whole number of huge pages.
  const std::size_t largest = memory::GrownCapacity(kHuge, kTop - 2 * kHuge);
  EXPECT_GE(largest, kTop - 2 * kHuge);
  EXPECT_EQ(largest % kHuge, 0U);
}

TEST(Capacity, ABufferRefusesWhatNoAddressSpaceHolds) {
  for (const std::size_t extra : {kTop, kTop - kHuge, kTop - 2 * kHuge + 1}) {
    memory::Buffer buffer;
    buffer.Append("x");
    EXPECT_FALSE(buffer.TryReserve(extra)) << extra;
    EXPECT_EQ(buffer.view(), "x");
  }
}

}  // namespace
