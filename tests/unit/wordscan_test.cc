// Eight bytes at a time: every byte value at every place of a word is
// flagged exactly when its kind says, and the first flag is found whatever
// stands after it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "wordscan/wordscan.h"

namespace {

struct Kind {
  const char* name;
  std::function<std::uint64_t(std::uint64_t)> mask;
  std::function<bool(unsigned)> flags;
};

TEST(WordScan, FirstFlaggedByteAtEveryPlace) {
  using namespace wordscan;
  const std::vector<Kind> kinds = {
      {"below 0x20", [](std::uint64_t w) { return Below(w, 0x20); }, [](unsigned b) { return b < 0x20; }},
      {"below 0x80", [](std::uint64_t w) { return Below(w, 0x80); }, [](unsigned b) { return b < 0x80; }},
      {"equal quote", [](std::uint64_t w) { return Equal(w, '"'); }, [](unsigned b) { return b == '"'; }},
      {"equal 0x00", [](std::uint64_t w) { return Equal(w, 0); }, [](unsigned b) { return b == 0; }},
      {"equal 0xff", [](std::uint64_t w) { return Equal(w, 0xff); }, [](unsigned b) { return b == 0xff; }},
      {"high", [](std::uint64_t w) { return High(w); }, [](unsigned b) { return b >= 0x80; }},
      {"other than blank", [](std::uint64_t w) { return Other(w, ' '); }, [](unsigned b) { return b != ' '; }},
  };
  for (const Kind& kind : kinds) {
    // A filler byte of the kind's opposite, the byte under test at `place`,
    // and after it each byte value that may disturb a borrow.
    unsigned filler = 0;
    while (kind.flags(filler)) {
      ++filler;
    }
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (std::size_t place = 0; place < kWord; ++place) {
        for (unsigned after : {0u, 1u, 0x1fu, 0x20u, 0x7fu, 0x80u, 0xffu, filler}) {
          std::array<unsigned char, kWord> bytes{};
          bytes.fill(static_cast<unsigned char>(filler));
          bytes[place] = static_cast<unsigned char>(byte);
          for (std::size_t k = place + 1; k < kWord; ++k) {
            bytes[k] = static_cast<unsigned char>(after);
          }
          std::size_t expected = kWord;
          for (std::size_t k = 0; k < kWord && expected == kWord; ++k) {
            if (kind.flags(bytes[k])) {
              expected = k;
            }
          }
          ASSERT_EQ(First(kind.mask(Load(bytes.data()))), expected)
              << kind.name << ": byte " << byte << " at " << place << ", then " << after;
        }
      }
    }
  }
}

}  // namespace
