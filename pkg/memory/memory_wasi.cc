// WebAssembly: one linear memory that only grows, no mappings, so big
// regions are plain heap blocks that realloc grows. Built without
// exceptions, so running out of memory cannot unwind: it ends the process
// with the text and status a caught failure gives.
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "memory/memory.h"
#include "pages.h"

namespace memory {

void RanOut() {
  static constexpr char kText[] = "cannot allocate memory\n";
  (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
  std::_Exit(1);
}

bool RunCatchingOutOfMemory(void (*body)(void*), void* context) {
  body(context);
  return true;
}

namespace pages {

char* Map(std::size_t bytes) {
  return static_cast<char*>(std::malloc(bytes));
}

char* Grow(char* data, std::size_t /*old_bytes*/, std::size_t new_bytes, std::size_t /*keep_from*/) {
  return static_cast<char*>(std::realloc(data, new_bytes));
}

void Unmap(char* data, std::size_t /*bytes*/) {
  std::free(data);
}

// Linear memory cannot give pages back.
void Discard(char* /*data*/, std::size_t /*bytes*/) {}

}  // namespace pages

// One thread, one heap.
void ShareOneHeap() {}

}  // namespace memory

// Every allocation of the program and its libraries: a failure ends the
// process cleanly instead of trapping in the runtime's abort.
void* operator new(std::size_t bytes) {
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) {
    return p;
  }
  memory::RanOut();
}

void* operator new[](std::size_t bytes) {
  return operator new(bytes);
}

void* operator new(std::size_t bytes, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  if (void* p = std::aligned_alloc(align, (bytes + align - 1) / align * align)) {
    return p;
  }
  memory::RanOut();
}

void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return operator new(bytes, alignment);
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete[](void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t /*bytes*/) noexcept {
  std::free(p);
}

void operator delete[](void* p, std::size_t /*bytes*/) noexcept {
  std::free(p);
}

void operator delete(void* p, std::align_val_t /*alignment*/) noexcept {
  std::free(p);
}

void operator delete[](void* p, std::align_val_t /*alignment*/) noexcept {
  std::free(p);
}
