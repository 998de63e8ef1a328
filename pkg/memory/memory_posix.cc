// Big regions as anonymous mappings aligned to huge pages, which the kernel
// may back with transparent huge pages; growing moves the pages (mremap).
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

#include "memory/memory.h"
#include "pages.h"

namespace memory::pages {

char* Map(std::size_t bytes) {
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

char* Grow(char* data, std::size_t old_bytes, std::size_t new_bytes, std::size_t /*keep_from*/) {
#ifdef RULESHIFT_TSAN
  // ThreadSanitizer does not follow pages that mremap moves, and keeps the
  // history of the range they left for whatever is mapped there next: a
  // build for it copies, and unmaps what it copied from.
  if (char* fresh = Map(new_bytes); fresh != nullptr) {
    __builtin_memcpy(fresh, data, old_bytes);
    munmap(data, old_bytes);
    return fresh;
  }
  return nullptr;
#endif
  // In place when the pages after the region are free: nothing moves and
  // the region stays aligned.
  if (mremap(data, old_bytes, new_bytes, 0) != MAP_FAILED) {
    madvise(data, new_bytes, MADV_HUGEPAGE);
    return data;
  }
  // Otherwise to a fresh aligned place, moving the pages in use instead of
  // copying them, and growing in the same step: the place is found by
  // mapping it, and the move takes the place of that mapping, so the region
  // stays one mapping (a region of two could never grow by mremap again).
  if (char* fresh = Map(new_bytes); fresh != nullptr) {
    if (mremap(data, old_bytes, new_bytes, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) != MAP_FAILED) {
      madvise(fresh, new_bytes, MADV_HUGEPAGE);
      return fresh;
    }
    munmap(fresh, new_bytes);
  }
  // When the address space cannot hold both regions at once, let the system
  // move the region wherever it fits: it needs only the growth, though the
  // new place may not be aligned to huge pages.
  void* moved = mremap(data, old_bytes, new_bytes, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) {
    return nullptr;
  }
  madvise(moved, new_bytes, MADV_HUGEPAGE);
  return static_cast<char*>(moved);
}

void Unmap(char* data, std::size_t bytes) {
  munmap(data, bytes);
}

void Discard(char* data, std::size_t bytes) {
  madvise(data, bytes, MADV_DONTNEED);
}

}  // namespace memory::pages

namespace memory {

void ShareOneHeap() {
  // glibc's limit on its heaps ("arenas"); other C libraries have none.
#ifdef M_ARENA_MAX
  (void)mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace memory
