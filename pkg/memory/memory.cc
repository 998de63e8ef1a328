#include "memory/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace memory {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinMapping = std::size_t{64} << 10;

std::size_t RoundUp(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

// A fresh mapping of `bytes` (a multiple of the huge-page size when large),
// aligned to a huge page so that the kernel can back it with huge pages;
// null when the system has no memory for it.
char* MapFresh(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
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

// Memory that was used and given back. Fresh anonymous memory costs a page
// fault and the zeroing of every page on first touch, which dominates the
// cost of huge documents; recycled pages are already present. Every range
// is a multiple of the huge-page size.
class Pool {
 public:
  // A mapping of exactly `bytes`, recycled when possible.
  char* Take(std::size_t bytes) {
    for (std::size_t i = ranges_.size(); i-- > 0;) {
      Range& r = ranges_[i];
      if (r.size >= bytes) {
        r.size -= bytes;
        char* piece = r.addr + r.size;
        if (r.size == 0) {
          ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return piece;
      }
    }
    return MapFresh(bytes);
  }

  // Called while arenas and buffers go away, also while memory has run out:
  // a range the list cannot hold goes back to the system instead.
  void Give(char* addr, std::size_t bytes) noexcept {
    try {
      ranges_.push_back({addr, bytes});
    } catch (const std::bad_alloc&) {
      munmap(addr, bytes);
    }
  }

  // Moves recycled pages into [dest, dest + bytes), which must be mapped and
  // huge-page aligned; pages that no recycled range covers stay as they are.
  void Fill(char* dest, std::size_t bytes) {
    std::size_t done = 0;
    while (done < bytes && !ranges_.empty()) {
      Range& r = ranges_.back();
      const std::size_t n = std::min(r.size, bytes - done);
      char* from = r.addr + r.size - n;
      if (mremap(from, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, dest + done) == MAP_FAILED) {
        return;
      }
      r.size -= n;
      if (r.size == 0) {
        ranges_.pop_back();
      }
      done += n;
    }
  }

 private:
  struct Range {
    char* addr;
    std::size_t size;
  };
  std::vector<Range> ranges_;
};

Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

// Arena blocks: small ones from malloc, big ones from the pool. The size is
// kept in a header so that the block can be given back.
constexpr std::size_t kBlockHeader = 64;

void* AllocateBlock(std::size_t size) {
  std::size_t total = size + kBlockHeader;
  char* base = nullptr;
  if (total >= kHugePage) {
    total = RoundUp(total, kHugePage);
    base = ThePool().Take(total);
    if (base == nullptr) {
      throw std::bad_alloc();
    }
  } else {
    base = static_cast<char*>(std::malloc(total));
    if (base == nullptr) {
      throw std::bad_alloc();
    }
  }
  *reinterpret_cast<std::size_t*>(base) = total;
  return base + kBlockHeader;
}

void FreeBlock(void* block, std::size_t /*size*/) {
  char* base = static_cast<char*>(block) - kBlockHeader;
  const std::size_t total = *reinterpret_cast<std::size_t*>(base);
  if (total >= kHugePage) {
    ThePool().Give(base, total);
  } else {
    std::free(base);
  }
}

}  // namespace

Buffer::~Buffer() {
  Release();
}

Buffer::Buffer(Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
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
  std::size_t grown = capacity_ < kMinMapping ? kMinMapping : capacity_ * 2;
  if (grown < want) {
    grown = want;
  }
  grown = RoundUp(grown, grown >= kHugePage ? kHugePage : 4096);
  char* fresh = MapFresh(grown);
  if (fresh == nullptr) {
    return false;
  }
  if (grown < kHugePage) {
    if (data_ != nullptr) {
      __builtin_memcpy(fresh, data_, size_);
      munmap(data_, capacity_);
    }
    data_ = fresh;
    capacity_ = grown;
    return true;
  }
  std::size_t kept = 0;
  if (data_ != nullptr) {
    if (capacity_ >= kHugePage) {
      // Move the pages in use instead of copying them.
      if (mremap(data_, capacity_, capacity_, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) == MAP_FAILED) {
        munmap(fresh, grown);
        return false;
      }
      kept = capacity_;
    } else {
      __builtin_memcpy(fresh, data_, size_);
      munmap(data_, capacity_);
      kept = RoundUp(size_, 4096);
    }
  }
  const std::size_t start = RoundUp(kept, kHugePage);
  if (start < grown) {
    ThePool().Fill(fresh + start, grown - start);
  }
  data_ = fresh;
  capacity_ = grown;
  return true;
}

void Buffer::Release() {
  if (data_ != nullptr) {
    if (capacity_ >= kHugePage) {
      ThePool().Give(data_, capacity_);
    } else {
      munmap(data_, capacity_);
    }
  }
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

google::protobuf::ArenaOptions HugePageArenaOptions() {
  google::protobuf::ArenaOptions options;
  options.start_block_size = std::size_t{256} << 10;
  options.max_block_size = std::size_t{64} << 20;
  options.block_alloc = &AllocateBlock;
  options.block_dealloc = &FreeBlock;
  return options;
}

}  // namespace memory
