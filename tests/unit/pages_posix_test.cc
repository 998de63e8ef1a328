// Regions of whole huge pages on POSIX systems: a region that has moved to
// grow stays one mapping, so it can grow again in place or by the system's
// move, which needs room for the growth only.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "pages.h"

namespace {

using memory::pages::kHugePage;

// The address space this process has mapped, in bytes (VmSize).
std::size_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:")) {
      return static_cast<std::size_t>(std::stoull(line.substr(7)) * 1024);
    }
  }
  return 0;
}

// Maps a page right after the region, so that it cannot grow in place.
void Block(char* data, std::size_t bytes) {
  (void)mmap(data + bytes, kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
}

bool Holds(const char* data, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; i += 4096) {
    if (data[i] != static_cast<char>(i / 4096)) {
      return false;
    }
  }
  return true;
}

constexpr std::size_t kStep = 16 * kHugePage;

// Grows a region twice past a neighbour, then once more with an address
// space that holds the growth but not a second copy of the region; exits
// with 0 when every growth kept the content.
[[noreturn]] void GrowTwiceThenUnderALimit() {
  std::size_t bytes = kStep;
  char* data = memory::pages::Map(bytes);
  for (std::size_t i = 0; data != nullptr && i < bytes; i += 4096) {
    data[i] = static_cast<char>(i / 4096);
  }
  for (int round = 0; round < 2 && data != nullptr; ++round) {
    Block(data, bytes);
    data = memory::pages::Grow(data, bytes, bytes + kStep, 0);
    bytes += kStep;
  }
  if (data == nullptr || !Holds(data, kStep)) {
    std::exit(1);
  }
  Block(data, bytes);
  const std::size_t limit = MappedBytes() + kStep + kStep / 2;
  const rlimit bound{limit, limit};
  if (setrlimit(RLIMIT_AS, &bound) != 0) {
    std::exit(2);
  }
  data = memory::pages::Grow(data, bytes, bytes + kStep, 0);
  std::exit(data != nullptr && Holds(data, kStep) ? 0 : 3);
}

TEST(PagesDeathTest, GrowsUnderALimitThatHoldsOnlyTheGrowth) {
#if defined(__SANITIZE_ADDRESS__) || defined(RULESHIFT_TSAN)
  GTEST_SKIP() << "the sanitizers need an unlimited address space";
#endif
  if (RULESHIFT_UNIT_EMULATED) {
    GTEST_SKIP() << "the emulator's own memory shares the address-space bound with the program's";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GrowTwiceThenUnderALimit(), testing::ExitedWithCode(0), "");
}

}  // namespace
