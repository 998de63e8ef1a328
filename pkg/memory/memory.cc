#include "memory/memory.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "pages.h"

namespace memory {
namespace {

// Below a huge page a buffer lives on the heap: small buffers are many
// (keys, samples, short documents) and a region each would cost system calls.
constexpr std::size_t kMinSize = 256;

}  // namespace

Buffer::~Buffer() {
  Release();
}

Buffer::Buffer(Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      discarded_(std::exchange(other.discarded_, 0)) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    discarded_ = std::exchange(other.discarded_, 0);
  }
  return *this;
}

void Buffer::Reserve(std::size_t extra) {
  if (!TryReserve(extra)) {
    RanOut();
  }
}

bool Buffer::TryReserve(std::size_t extra) {
  // A sum past the top of the size type is more than any address space.
  if (extra > std::numeric_limits<std::size_t>::max() - size_) {
    return false;
  }
  const std::size_t want = size_ + extra;
  if (want <= capacity_) {
    return true;
  }
  // A heap block doubles. A region grows by an eighth, or by what is asked:
  // growing it moves pages instead of copying bytes, so small steps cost
  // little, and a buffer that outgrows its first size (an output estimate
  // that escapes exceed) stays near what it holds.
  std::size_t grown = capacity_ < kMinSize          ? kMinSize
                      : capacity_ < pages::kHugePage ? capacity_ * 2
                                                     : capacity_ + capacity_ / 8;
  if (grown < want) {
    grown = want;
  }
  if (grown < pages::kHugePage) {
    void* fresh = std::realloc(data_, grown);
    if (fresh == nullptr) {
      return false;
    }
    data_ = static_cast<char*>(fresh);
    capacity_ = grown;
    return true;
  }
  // A size so near the top of the address space that rounding it up to
  // whole pages (and the alignment slack of a fresh region) would wrap can
  // never be had: on a 32-bit target such a size is in reach of a sum.
  if (grown > std::numeric_limits<std::size_t>::max() - 2 * pages::kHugePage) {
    return false;
  }
  grown = pages::RoundUp(grown, pages::kHugePage);
  char* fresh = nullptr;
  if (capacity_ >= pages::kHugePage) {
    fresh = pages::Grow(data_, capacity_, grown, discarded_);
  } else {
    fresh = pages::Map(grown);
    if (fresh != nullptr && data_ != nullptr) {
      __builtin_memcpy(fresh, data_, size_);
      std::free(data_);
    }
  }
  if (fresh == nullptr) {
    return false;
  }
  data_ = fresh;
  capacity_ = grown;
  return true;
}

void Buffer::Discard(std::size_t offset) {
  const std::size_t end = offset / pages::kHugePage * pages::kHugePage;
  if (end <= discarded_ || end > capacity_) {
    return;
  }
  pages::Discard(data_ + discarded_, end - discarded_);
  discarded_ = end;
}

void Buffer::Release() {
  if (capacity_ >= pages::kHugePage) {
    pages::Unmap(data_, capacity_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  discarded_ = 0;
}

}  // namespace memory
