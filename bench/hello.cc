// The start-up floor: a static program that prints one line.
#include <cstdio>

int main() {
  return std::puts("hello") >= 0 ? 0 : 1;
}
