#include "memory/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace memory {
namespace {

// Below a huge page a buffer lives on the heap: small buffers are many
// (keys, samples, short documents) and a mapping each would cost two system
// calls.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinSize = 256;

std::size_t RoundUp(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

// A fresh mapping of `bytes`, a multiple of the huge-page size, aligned to a
// huge page so that the kernel can back it with huge pages; null when the
// system has no memory for it.
char* MapFresh(std::size_t bytes) {
  void* p = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    return nullptr;
  }
  auto* base = static_cast<char*>(p);
  const auto address = reinterpret_cast<std::uintptr_t>(base);
  char* aligned = base + (RoundUp(address, kHugePage) - address);
  if (aligned != base) {
    munmap(base, static_cast<std::size_t>(aligned - base));
  }
  const std::size_t tail = static_cast<std::size_t>(base + bytes + kHugePage - (aligned + bytes));
  if (tail > 0) {
    munmap(aligned + bytes, tail);
  }
  madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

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
    throw std::bad_alloc();
  }
}

bool Buffer::TryReserve(std::size_t extra) {
  const std::size_t want = size_ + extra;
  if (want <= capacity_) {
    return true;
  }
  if (want < size_) {
    return false;
  }
  std::size_t grown = capacity_ < kMinSize ? kMinSize : capacity_ * 2;
  if (grown < want) {
    grown = want;
  }
  if (grown < kHugePage) {
    void* fresh = std::realloc(data_, grown);
    if (fresh == nullptr) {
      return false;
    }
    data_ = static_cast<char*>(fresh);
    capacity_ = grown;
    return true;
  }
  grown = RoundUp(grown, kHugePage);
  char* fresh = MapFresh(grown);
  if (fresh == nullptr) {
    return false;
  }
  if (capacity_ >= kHugePage) {
    // Move the pages in use instead of copying them.
    if (mremap(data_, capacity_, capacity_, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) == MAP_FAILED) {
      munmap(fresh, grown);
      return false;
    }
  } else if (data_ != nullptr) {
    __builtin_memcpy(fresh, data_, size_);
    std::free(data_);
  }
  data_ = fresh;
  capacity_ = grown;
  return true;
}

void Buffer::Discard(std::size_t offset) {
  const std::size_t end = offset / kHugePage * kHugePage;
  if (end <= discarded_ || end > capacity_) {
    return;
  }
  madvise(data_ + discarded_, end - discarded_, MADV_DONTNEED);
  discarded_ = end;
}

void Buffer::Release() {
  if (capacity_ >= kHugePage) {
    munmap(data_, capacity_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  discarded_ = 0;
}

}  // namespace memory
