// How many threads can run at once on POSIX: the processors of the
// process's affinity on Linux, the machine's elsewhere.
#include <sched.h>

#include <thread>

#include "threads/threads.h"

namespace threads {

unsigned Cores() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace threads
