// The stack protector's runtime for Windows, in place of mingw-w64's libssp:
// its guard is seeded with CryptAcquireContext and CryptGenRandom before
// main, which loads the whole crypto provider chain at every start (user32
// and gdi32 among it; a console program with user32 loaded no longer gets
// log-off and shutdown events). Here the guard comes from RtlGenRandom
// (SystemFunction036 of advapi32), which loads nothing more, and a failed
// check reports itself and ends the process at once, as libssp's does.
// Defining every symbol of libssp's ssp.o keeps that object out of the link;
// its checked string and memory functions (for FORTIFY) call __chk_fail
// here.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// clang-format off
#include <ntsecapi.h>
// clang-format on

#include <cstdint>

namespace {

// The status Windows itself ends a process with when its stack cookie check
// fails.
constexpr UINT kStackBufferOverrun = 0xC0000409U;

[[noreturn]] void Fail(const char* text, DWORD size) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, size, &written, nullptr);
  TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
  __builtin_unreachable();
}

}  // namespace

extern "C" {

// Not zero before it is seeded: a zero guard matches a zeroed stack.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the compiler's name
std::uintptr_t __stack_chk_guard = 0x2f8a9c3d5e7b1a46ULL;

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the compiler's name
[[noreturn]] __attribute__((no_stack_protector)) void __stack_chk_fail() {
  static constexpr char kText[] = "*** stack smashing detected ***: terminated\n";
  Fail(kText, sizeof kText - 1);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the compiler's name
[[noreturn]] __attribute__((no_stack_protector)) void __stack_chk_fail_local() {
  __stack_chk_fail();
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the runtime's name
[[noreturn]] __attribute__((no_stack_protector)) void __chk_fail() {
  static constexpr char kText[] = "*** buffer overflow detected ***: terminated\n";
  Fail(kText, sizeof kText - 1);
}

}  // extern "C"

namespace {

// Before every other constructor: a function whose frame is protected must
// not return across the change of the guard.
__attribute__((constructor(101), no_stack_protector)) void SeedStackGuard() {
  std::uintptr_t seed = 0;
  if (RtlGenRandom(&seed, sizeof seed) != FALSE && seed != 0) {
    __stack_chk_guard = seed;
  }
}

}  // namespace
