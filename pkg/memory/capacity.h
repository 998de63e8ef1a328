// How much a buffer takes when it grows: kept apart from the buffer so that
// its arithmetic can be driven to the top of the size type in a test.
#pragma once

#include <cstddef>
#include <limits>

#include "pages.h"

namespace memory {

// Below a huge page a buffer lives on the heap: small buffers are many
// (keys, samples, short documents) and a region each would cost system calls.
inline constexpr std::size_t kMinSize = 256;

// The capacity that a buffer of `capacity` bytes grows to so that it holds
// `want` bytes (more than `capacity`). A heap block doubles. A region grows
// by an eighth, or by what is asked, in whole huge pages: growing it moves
// pages instead of copying bytes, so small steps cost little, and a buffer
// that outgrows its first size (an output estimate that escapes exceed)
// stays near what it holds. Zero when no address space can hold it: the
// rounding, and the alignment slack of a fresh region, would pass the top
// of the size type (in reach of a sum on a 32-bit target).
constexpr std::size_t GrownCapacity(std::size_t capacity, std::size_t want) {
  constexpr std::size_t kTop = std::numeric_limits<std::size_t>::max();
  std::size_t grown = 0;
  if (capacity < kMinSize) {
    grown = kMinSize;
  } else if (capacity < pages::kHugePage) {
    grown = capacity * 2;
  } else {
    grown = capacity + (capacity / 8 < kTop - capacity ? capacity / 8 : kTop - capacity);
  }
  if (grown < want) {
    grown = want;
  }
  if (grown < pages::kHugePage) {
    return grown;
  }
  if (grown > kTop - 2 * pages::kHugePage) {
    return 0;
  }
  return pages::RoundUp(grown, pages::kHugePage);
}

}  // namespace memory
