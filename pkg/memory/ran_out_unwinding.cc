// Running out of memory on platforms that unwind: std::bad_alloc, caught
// where a step's failure is made.
#include <new>

#include "memory/memory.h"

namespace memory {

void RanOut() {
  throw std::bad_alloc();
}

bool RunCatchingOutOfMemory(void (*body)(void*), void* context) {
  try {
    body(context);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace memory
