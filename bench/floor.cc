// The machine's floor for a conversion: read the input whole into one
// buffer, fill an output buffer of the size the real output has, write it
// with one write. Nothing else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    (void)std::fprintf(stderr, "usage: floor INPUT OUTPUT OUTPUT_SIZE\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0) {
    return 1;
  }
  std::vector<char> input(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < input.size()) {
    ssize_t n = read(in, input.data() + got, input.size() - got);
    if (n <= 0) {
      return 1;
    }
    got += static_cast<std::size_t>(n);
  }
  close(in);
  const std::size_t size = std::strtoull(argv[3], nullptr, 10);
  std::vector<char> output(size);
  std::memset(output.data(), input.empty() ? ' ' : input[0], size);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    return 1;
  }
  std::size_t put = 0;
  while (put < size) {
    ssize_t n = write(out, output.data() + put, size - put);
    if (n <= 0) {
      return 1;
    }
    put += static_cast<std::size_t>(n);
  }
  close(out);
  return 0;
}
