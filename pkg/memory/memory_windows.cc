// Big regions as reserved address space, committed as they grow: Windows
// has no mremap, so a region reserves far more than it first needs and grows
// in place; past the reservation it is copied once into a bigger one.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstring>

#include "memory/memory.h"
#include "pages.h"

namespace memory::pages {
namespace {

// Address space costs nothing until committed.
constexpr std::size_t kReservation = std::size_t{64} << 30;

std::size_t Reservation(std::size_t bytes) {
  return bytes > kReservation ? bytes : kReservation;
}

}  // namespace

char* Map(std::size_t bytes) {
  void* base = VirtualAlloc(nullptr, Reservation(bytes), MEM_RESERVE, PAGE_NOACCESS);
  if (base == nullptr) {
    return nullptr;
  }
  if (VirtualAlloc(base, bytes, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  return static_cast<char*>(base);
}

char* Grow(char* data, std::size_t old_bytes, std::size_t new_bytes, std::size_t keep_from) {
  if (new_bytes <= Reservation(old_bytes)) {
    if (VirtualAlloc(data + old_bytes, new_bytes - old_bytes, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
      return nullptr;
    }
    return data;
  }
  char* fresh = Map(new_bytes);
  if (fresh == nullptr) {
    return nullptr;
  }
  // Pages before `keep_from` were given back and must not be read.
  std::memcpy(fresh + keep_from, data + keep_from, old_bytes - keep_from);
  VirtualFree(data, 0, MEM_RELEASE);
  return fresh;
}

void Unmap(char* data, std::size_t /*bytes*/) {
  VirtualFree(data, 0, MEM_RELEASE);
}

void Discard(char* data, std::size_t bytes) {
  VirtualFree(data, bytes, MEM_DECOMMIT);
}

}  // namespace memory::pages

namespace memory {

// The heap is the process's one heap already.
void ShareOneHeap() {}

}  // namespace memory
