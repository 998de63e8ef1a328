// Overruns a stack buffer of its own, as a bug would: the stack protector
// must end the process with its report before the function returns.
//   stack_smash      prints "returned" only if the check did not fire
#include <cstdio>

namespace {

__attribute__((noinline)) void Overrun(int count) {
  char buffer[16];
  volatile char* at = buffer;
  for (int i = 0; i < count; ++i) {
    at[i] = 'x';
  }
}

}  // namespace

int main(int argc, char** /*argv*/) {
  Overrun(64 + argc);
  std::puts("returned");
  return 0;
}
