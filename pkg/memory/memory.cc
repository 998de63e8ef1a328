/*
 * Grows, hands over and frees the one block behind a buffer: a heap block while capacity_ is below
 * pages::kHugePage, a page mapping from there on. No flag records which, so growth, Discard and
 * Release all judge by capacity_, and it must change together with data_. Members are set only
 * once the new block exists, which keeps a failed growth harmless.
 */
#include "memory/memory.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "capacity.h"
#include "pages.h"

namespace memory {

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
  const std::size_t grown = GrownCapacity(capacity_, want);
  if (grown == 0) {
    return false;
  }
  if (grown < pages::kHugePage) {
    // A null data_ makes this a plain allocation; on failure the old block survives.
    void* fresh = std::realloc(data_, grown);
    if (fresh == nullptr) {
      return false;
    }
    data_ = static_cast<char*>(fresh);
    capacity_ = grown;
    return true;
  }
  char* fresh = nullptr;
  if (capacity_ >= pages::kHugePage) {
    fresh = pages::Grow(data_, capacity_, grown, discarded_);
  } else {
    // Crossing from heap to mapping is the one growth here that copies by hand, and only the size_
    // bytes in use.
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
  // Rounds down: 2.5 huge pages give 2. For a heap buffer, end is 0 or past capacity_, so it
  // returns below.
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
  // Back to the default state, so the buffer can grow again and a second Release frees null.
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  discarded_ = 0;
}

}  // namespace memory
