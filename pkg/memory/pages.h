// The system's side of big buffers: regions of whole huge pages that grow
// without copying where the system allows it.
#pragma once

#include <cstddef>

namespace memory::pages {

// The size of a huge page; big regions are multiples of it.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

// A fresh region of `bytes`, ready to use; null when the system has no
// memory for it.
char* Map(std::size_t bytes);
// The region at `data` grown from `old_bytes` to `new_bytes`, keeping the
// content from `keep_from` on; it may move. Null, with the old region
// unchanged, when the system has no memory for it.
char* Grow(char* data, std::size_t old_bytes, std::size_t new_bytes, std::size_t keep_from);
void Unmap(char* data, std::size_t bytes);
// Gives back `bytes` at `data`; their content is lost.
void Discard(char* data, std::size_t bytes);

}  // namespace memory::pages
