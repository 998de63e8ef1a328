// Buffers keep their bytes while they grow and after they give pages back.
#include <gtest/gtest.h>

#include <limits>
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
  }
}

// Discarded pages are gone; the rest keeps its bytes and the buffer grows on.
TEST(Memory, DiscardKeepsWhatFollows) {
  memory::Buffer buffer;
  const std::string content = Pattern(std::size_t{7} << 20, 'a');
  buffer.Append(content);
  buffer.Discard(std::size_t{5} << 20);
  buffer.Discard(std::size_t{3} << 20);  // an earlier offset changes nothing
  EXPECT_EQ(buffer.size(), content.size());
  EXPECT_EQ(buffer.view().substr(std::size_t{4} << 20), std::string_view(content).substr(std::size_t{4} << 20));
  buffer.Append(Pattern(std::size_t{9} << 20, 'b'));
  EXPECT_EQ(buffer.view().substr(std::size_t{4} << 20, 100),
            std::string_view(content).substr(std::size_t{4} << 20, 100));
}

// A size the address space cannot hold is refused, the buffer unchanged,
// however near the top of the size type it lies (where rounding up to whole
// pages would wrap to a small region).
TEST(Memory, ReservingMoreThanTheAddressSpaceFails) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  for (std::size_t extra : {kMax, kMax - 1, kMax - (std::size_t{1} << 20), kMax - (std::size_t{3} << 20)}) {
    memory::Buffer buffer;
    buffer.Append("abc");
    EXPECT_FALSE(buffer.TryReserve(extra)) << extra;
    EXPECT_EQ(buffer.view(), "abc") << extra;
  }
}

TEST(Memory, ArraysKeepTheirValues) {
  memory::Array<std::string_view> views;
  memory::Array<bool> flags;
  const std::string text = "abc";
  for (std::size_t i = 0; i < 300000; ++i) {
    views.Push(std::string_view(text).substr(i % 3));
    flags.Push(i % 7 == 0);
  }
  ASSERT_EQ(views.size(), 300000U);
  EXPECT_EQ(views[0], "abc");
  EXPECT_EQ(views[299999], "c");
  EXPECT_TRUE(flags[299999 - 299999 % 7]);
  EXPECT_FALSE(flags[299998]);
}

}  // namespace
