#include "fileio/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace fileio {

namespace {

// "<op> <path>: <reason>", the reason being the system's description of
// `err` with its first letter in lower case.
failure::Failure PathError(std::string_view op, std::string_view path, int err) {
  std::string reason = std::strerror(err);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  std::string text;
  text.reserve(op.size() + path.size() + reason.size() + 3);
  text.append(op).append(" ").append(path).append(": ").append(reason);
  return failure::Failure{std::move(text)};
}

int Fd(const File& file) {
  return static_cast<int>(file.handle());
}

failure::Status WriteFd(int fd, std::string_view name, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(PathError("write", name, errno));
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
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return std::unexpected(PathError("open", path, errno));
  }
  return File(fd, path);
}

failure::Status ReadAll(const File& file, memory::Buffer& into) {
  // A regular file tells its size up front, which saves regrowing.
  struct stat st {};
  std::size_t chunk = std::size_t{1} << 16;
  if (::fstat(Fd(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    chunk = static_cast<std::size_t>(st.st_size) + 1;
  }
  for (;;) {
    if (!into.TryReserve(chunk)) {
      return std::unexpected(PathError("read", file.name(), ENOMEM));
    }
    char* tail = into.Tail(chunk);
    ssize_t n = ::read(Fd(file), tail, chunk);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(PathError("read", file.name(), errno));
    }
    if (n == 0) {
      return {};
    }
    into.Commit(static_cast<std::size_t>(n));
    if (chunk < (std::size_t{1} << 24)) {
      chunk *= 2;
    }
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

void KeepRunningOnClosedPipes() {
  (void)std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace fileio
