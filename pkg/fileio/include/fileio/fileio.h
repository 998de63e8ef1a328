// The file layer: status queries, opening, reading whole, writing whole and
// closing, with failures in the form "<op> <path>: <reason>".
#pragma once

#include <string>
#include <string_view>

#include "failure/failure.h"
#include "memory/memory.h"

namespace fileio {

// "<op> <path>: <reason>", the reason being the system's description of
// `err` in lower case.
failure::Failure PathError(std::string_view op, std::string_view path, int err);

// An open file descriptor, closed when the File goes away; the result of
// closing is ignored. Also used for the standard streams, which are then
// closed like any other file.
class File {
 public:
  File() = default;
  File(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  int fd() const { return fd_; }
  // The path used in failure texts.
  const std::string& name() const { return name_; }
  void Close();

 private:
  int fd_ = -1;
  std::string name_;
};

File Stdin();
File Stdout();

// Whether `path` names a directory; symbolic links are followed.
failure::Result<bool> IsDirectory(const std::string& path);
failure::Result<File> OpenForReading(const std::string& path);
// Opens for reading and writing, created with mode 0666 (before the umask)
// when absent and truncated to length zero when present.
failure::Result<File> OpenForWriting(const std::string& path);

// Reads to the end of input. Interrupted reads are resumed.
failure::Status ReadAll(const File& file, memory::Buffer& into);
// Writes all of `data`; a write that stores nothing without a system error
// fails with "short write".
failure::Status WriteAll(const File& file, std::string_view data);
// The same for a descriptor the caller keeps open, named `name` in failures.
failure::Status WriteAll(int fd, std::string_view name, std::string_view data);

}  // namespace fileio
