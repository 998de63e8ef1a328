// The floor with the tool's own memory: read the input whole into a
// huge-page buffer, fill a huge-page output buffer of the real output's size,
// write it with one write. Nothing else.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory/memory.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    (void)std::fprintf(stderr, "usage: floor_hugepage INPUT OUTPUT OUTPUT_SIZE\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) {
    return 1;
  }
  memory::Buffer input;
  for (;;) {
    constexpr std::size_t kChunk = std::size_t{16} << 20;
    if (!input.TryReserve(kChunk)) {
      return 1;
    }
    const ssize_t n = read(in, input.Tail(kChunk), kChunk);
    if (n < 0) {
      return 1;
    }
    if (n == 0) {
      break;
    }
    input.Commit(static_cast<std::size_t>(n));
  }
  close(in);
  const std::size_t size = std::strtoull(argv[3], nullptr, 10);
  memory::Buffer output;
  if (!output.TryReserve(size)) {
    return 1;
  }
  std::memset(output.Tail(size), input.size() == 0 ? ' ' : input.data()[0], size);
  output.Commit(size);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    return 1;
  }
  std::size_t put = 0;
  while (put < size) {
    const ssize_t n = write(out, output.data() + put, size - put);
    if (n <= 0) {
      return 1;
    }
    put += static_cast<std::size_t>(n);
  }
  close(out);
  return 0;
}
