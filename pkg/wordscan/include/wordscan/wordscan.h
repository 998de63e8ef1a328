// Looking at text eight bytes at a time: a word of eight bytes, and masks
// that flag the bytes of a kind with their high bit. A mask is exact for
// its lowest flagged byte (a borrow only flags bytes above a flagged one),
// so masks may be or-ed and the first flagged byte found in the result.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wordscan {

inline constexpr std::size_t kWord = 8;

// The eight bytes at `p` as one word whose lowest byte is the first, on
// either byte order.
inline std::uint64_t Load(const void* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighs = 0x8080808080808080;

// The bytes below `limit`, which is at most 0x80.
constexpr std::uint64_t Below(std::uint64_t word, std::uint8_t limit) {
  return (word - kOnes * limit) & ~word & kHighs;
}
// The bytes equal to `byte`.
constexpr std::uint64_t Equal(std::uint64_t word, std::uint8_t byte) {
  return Below(word ^ (kOnes * byte), 1);
}
// The bytes from 0x80 up.
constexpr std::uint64_t High(std::uint64_t word) {
  return word & kHighs;
}
// The bytes other than `byte`, exactly.
constexpr std::uint64_t Other(std::uint64_t word, std::uint8_t byte) {
  return word ^ (kOnes * byte);
}

// The offset of the first byte flagged in `mask`, or kWord when none is.
constexpr std::size_t First(std::uint64_t mask) {
  return mask == 0 ? kWord : static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

// Whether the `n` bytes at `a` and at `b` are the same: for the short texts
// of keys, compared here a word at a time rather than by a call to memcmp.
inline bool Same(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; n - i >= kWord; i += kWord) {
    if (Load(a + i) != Load(b + i)) {
      return false;
    }
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace wordscan
