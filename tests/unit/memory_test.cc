// Buffers keep their bytes while they grow, also on recycled memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "memory/memory.h"

namespace {

std::string Pattern(std::size_t n, char seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = static_cast<char>(seed + static_cast<char>(i % 31));
  }
  return s;
}

TEST(Memory, GrowthKeepsContentAcrossSizesAndRecycling) {
  for (int round = 0; round < 3; ++round) {
    memory::Buffer buffer;
    std::string expected;
    // From small copies through huge-page remaps, in uneven steps.
    for (std::size_t step :
         {std::size_t{10}, std::size_t{70000}, std::size_t{3} << 20, std::size_t{5} << 20, std::size_t{9} << 20}) {
      const std::string piece = Pattern(step, static_cast<char>('a' + round));
      buffer.Append(piece);
      expected += piece;
      ASSERT_EQ(buffer.view(), expected) << "round " << round << " step " << step;
    }
    // Released memory goes back to the pool and serves the next round.
  }
}

TEST(Memory, ArenaBlocksComeAndGo) {
  for (int round = 0; round < 3; ++round) {
    auto arena = std::make_unique<google::protobuf::Arena>(memory::HugePageArenaOptions());
    std::size_t total = 0;
    while (total < (std::size_t{96} << 20)) {
      char* p = google::protobuf::Arena::CreateArray<char>(arena.get(), 1 << 20);
      p[0] = 'x';
      p[(1 << 20) - 1] = 'y';
      total += 1 << 20;
    }
    EXPECT_GE(arena->SpaceAllocated(), total);
  }
}

TEST(Memory, ClearKeepsCapacity) {
  memory::Buffer buffer;
  buffer.Append(Pattern(1000, 'a'));
  const char* before = buffer.data();
  buffer.Clear();
  EXPECT_EQ(buffer.size(), 0U);
  buffer.Append("x");
  EXPECT_EQ(buffer.data(), before);
  EXPECT_EQ(buffer.view(), "x");
}

}  // namespace
