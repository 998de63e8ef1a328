#include "fileio/fileio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace fileio {

namespace {

// "<op> <path>: <reason>", the reason being the system's description of
// `err` (ReasonText).
failure::Failure PathError(std::string_view op, std::string_view path, int err) {
  const std::string reason = ReasonText(std::strerror(err));
  std::string text;
  text.reserve(op.size() + path.size() + reason.size() + 3);
  text.append(op).append(" ").append(path).append(": ").append(reason);
  return failure::Failure{std::move(text)};
}

int Fd(const File& file) {
  return static_cast<int>(file.handle());
}

// Whether the failure `err` of a read or write on `fd` only says that a
// non-blocking descriptor is not ready yet; then waits until it is (for
// `events`), or until it will never be, which the next call reports. A
// descriptor that someone else made non-blocking (a shell, node, a parent's
// pipe) is read and written as if it blocked.
bool WaitedUntilReady(int fd, int err, short events) {
  if (err != EAGAIN && err != EWOULDBLOCK) {
    return false;
  }
  struct pollfd ready {};
  ready.fd = fd;
  ready.events = events;
  for (;;) {
    const int n = ::poll(&ready, 1, -1);
    if (n >= 0) {
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

// The most one read or write asks for: a 32-bit system takes no more than
// its signed size type holds in one call.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

failure::Status WriteFd(int fd, std::string_view name, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), std::min(data.size(), kMostPerCall));
    if (n < 0) {
      const int err = errno;
      if (err == EINTR || WaitedUntilReady(fd, err, POLLOUT)) {
        continue;
      }
      return std::unexpected(PathError("write", name, err));
    }
    if (n == 0) {
      return failure::Fail("short write");
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

void File::Close() {
  if (handle_ != kClosed) {
    ::close(static_cast<int>(handle_));
    handle_ = kClosed;
  }
}

File Stdin() {
  return File(STDIN_FILENO, "/dev/stdin");
}
File Stdout() {
  return File(STDOUT_FILENO, "/dev/stdout");
}

failure::Result<bool> IsDirectory(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return std::unexpected(PathError("stat", path, errno));
  }
  return S_ISDIR(st.st_mode);
}

failure::Result<File> OpenForReading(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return std::unexpected(PathError("open", path, errno));
  }
  return File(fd, path);
}

failure::Result<File> OpenForWriting(const std::string& path) {
  int fd = -1;
  do {
    // Write-only: a FIFO then waits for its reader, as a shell redirect does.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return std::unexpected(PathError("open", path, errno));
  }
  return File(fd, path);
}

failure::Status ReadAll(const File& file, memory::Buffer& into) {
  const int fd = Fd(file);
  // Reads up to `n` bytes at `at`; yields the count, 0 at the end of input.
  auto read_some = [&](char* at, std::size_t n) -> failure::Result<std::size_t> {
    for (;;) {
      const ssize_t got = ::read(fd, at, std::min(n, kMostPerCall));
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      const int err = errno;
      if (err != EINTR && !WaitedUntilReady(fd, err, POLLIN)) {
        return std::unexpected(PathError("read", file.name(), err));
      }
    }
  };
  // A regular file tells its size up front: the buffer takes exactly that,
  // and the end is then confirmed with a small read beside it, so memory
  // never holds more than the file. A stream, or a file that grew while it
  // was read, comes in chunks of twice what the last read gave, from 64 KiB
  // up to 16 MiB, so that a pipe that gives little at a time is not met
  // with room for much more.
  constexpr std::size_t kFirstChunk = std::size_t{1} << 16;
  constexpr std::size_t kLastChunk = std::size_t{1} << 24;
  std::size_t known = 0;  // the size of a regular file
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // A file larger than the size type (a 32-bit target) can never be read
    // whole.
    if (!std::in_range<std::size_t>(st.st_size)) {
      return std::unexpected(PathError("read", file.name(), ENOMEM));
    }
    known = static_cast<std::size_t>(st.st_size);
  }
  bool probed = known == 0;
  std::size_t chunk = kFirstChunk;
  for (;;) {
    if (!probed && into.size() == known) {
      probed = true;
      char probe[4096];
      auto got = read_some(probe, sizeof probe);
      if (!got) {
        return std::unexpected(std::move(got.error()));
      }
      if (*got == 0) {
        return {};
      }
      if (!into.TryReserve(*got)) {
        return std::unexpected(PathError("read", file.name(), ENOMEM));
      }
      into.Append({probe, *got});
      continue;
    }
    const std::size_t room = into.size() < known ? known - into.size() : chunk;
    if (!into.TryReserve(room)) {
      return std::unexpected(PathError("read", file.name(), ENOMEM));
    }
    auto got = read_some(into.Tail(room), room);
    if (!got) {
      return std::unexpected(std::move(got.error()));
    }
    if (*got == 0) {
      return {};
    }
    into.Commit(*got);
    chunk = std::clamp(*got * 2, kFirstChunk, kLastChunk);
  }
}

failure::Status WriteAll(const File& file, std::string_view data) {
  return WriteFd(Fd(file), file.name(), data);
}

failure::Status WriteStdout(std::string_view data) {
  return WriteFd(STDOUT_FILENO, "/dev/stdout", data);
}

failure::Status WriteStderr(std::string_view data) {
  return WriteFd(STDERR_FILENO, "/dev/stderr", data);
}

// A write past the file-size limit (ulimit -f) fails with "file too large"
// instead of ending the process, as a write to a closed pipe fails.
void ReportFailuresAsValues() {
  (void)std::signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
  (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace fileio
