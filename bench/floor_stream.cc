// The streaming floor of a conversion: read the input through one 1 MiB
// buffer, touching every byte, and write as many bytes as the output has
// through another. Any converter that reads its input and writes its output
// on this machine takes at least this long.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t kBuffer = std::size_t{1} << 20;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) {
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    (void)std::fprintf(stderr, "usage: floor_stream INPUT OUTPUT OUTPUT_SIZE\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    return 1;
  }
  std::vector<char> buffer(kBuffer);
  std::uint64_t sum = 0;
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) {
      return 1;
    }
    if (n == 0) {
      break;
    }
    for (ssize_t i = 0; i < n; ++i) {
      sum += static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
    }
  }
  std::vector<char> text(kBuffer, static_cast<char>('a' + sum % 26));
  for (std::size_t left = std::strtoull(argv[3], nullptr, 10); left > 0;) {
    const std::size_t n = left < text.size() ? left : text.size();
    if (!WriteAll(out, text.data(), n)) {
      return 1;
    }
    left -= n;
  }
  return close(out) == 0 ? 0 : 1;
}
