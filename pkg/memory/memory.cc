#include "pkg/memory/memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace memory {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinMapping = std::size_t{64} << 10;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

void* MapFresh(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    throw std::bad_alloc();
  }
  if (bytes >= kHugePage) {
    madvise(p, bytes, MADV_HUGEPAGE);
  }
  return p;
}

// Arena blocks: small ones from malloc, big ones from huge-page mappings. The
// size is kept in a header so that the block can be unmapped.
constexpr std::size_t kBlockHeader = 64;

void* AllocateBlock(std::size_t size) {
  std::size_t total = size + kBlockHeader;
  char* base = nullptr;
  if (total >= kHugePage) {
    total = RoundUp(total, kHugePage);
    base = static_cast<char*>(MapFresh(total));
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
  std::size_t total = *reinterpret_cast<std::size_t*>(base);
  if (total >= kHugePage) {
    munmap(base, total);
  } else {
    std::free(base);
  }
}

}  // namespace

Buffer::~Buffer() { Release(); }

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
  std::size_t want = size_ + extra;
  if (want <= capacity_) {
    return;
  }
  std::size_t grown = capacity_ < kMinMapping ? kMinMapping : capacity_ * 2;
  if (grown < want) {
    grown = want;
  }
  grown = RoundUp(grown, grown >= kHugePage ? kHugePage : 4096);
  if (data_ == nullptr) {
    data_ = static_cast<char*>(MapFresh(grown));
  } else {
    void* p = mremap(data_, capacity_, grown, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) {
      throw std::bad_alloc();
    }
    data_ = static_cast<char*>(p);
    if (grown >= kHugePage) {
      madvise(data_, grown, MADV_HUGEPAGE);
    }
  }
  capacity_ = grown;
}

void Buffer::Release() {
  if (data_ != nullptr) {
    munmap(data_, capacity_);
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
