// The file layer: status queries, opening, reading whole, writing whole and
// closing, with failures in the form "<op> <path>: <reason>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "failure/failure.h"
#include "memory/memory.h"

namespace fileio {

// An open file, closed when the File goes away; the result of closing is
// ignored. Also used for the standard streams, which are then closed like
// any other file.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)), name_(std::move(other.name_)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, kClosed);
      name_ = std::move(other.name_);
    }
    return *this;
  }

  bool is_open() const { return handle_ != kClosed; }
  // The path used in failure texts.
  const std::string& name() const { return name_; }
  void Close();

  // The system's descriptor or handle, for the platform's own code.
  std::intptr_t handle() const { return handle_; }
  File(std::intptr_t handle, std::string name) : handle_(handle), name_(std::move(name)) {}

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;
  std::string name_;
};

// Standard input and output, named "/dev/stdin" and "/dev/stdout".
File Stdin();
File Stdout();

// Whether `path` names a directory; symbolic links are followed.
failure::Result<bool> IsDirectory(const std::string& path);
failure::Result<File> OpenForReading(const std::string& path);
// Opens for writing only, created with mode 0666 (before the umask) when
// absent and truncated to length zero when present. A FIFO waits for its
// reader here, and a reader that leaves makes the write fail.
failure::Result<File> OpenForWriting(const std::string& path);

// Reads to the end of input. Interrupted reads are resumed.
failure::Status ReadAll(const File& file, memory::Buffer& into);
// Writes all of `data`; a write that stores nothing without a system error
// fails with "short write".
failure::Status WriteAll(const File& file, std::string_view data);

// Writes to standard output or standard error, which stay open, named
// "/dev/stdout" and "/dev/stderr" in failures.
failure::Status WriteStdout(std::string_view data);
failure::Status WriteStderr(std::string_view data);

// The form in which Windows opens `path` whatever its length: a path of 248
// UTF-16 units or more, counted with `current_directory` when it is relative
// to it, becomes absolute (against `current_directory`, which may itself be
// in the long form), cleaned as Windows cleans it ("." and ".." resolved,
// "/" read as "\", trailing dots and blanks of the last part dropped) and
// prefixed with "\\?\" ("\\?\UNC\" for a share); one whose last part
// names a device (CON, aux.json) becomes that device, "\\.\AUX", as the
// short form does. Shorter paths, paths already in a prefixed form and
// paths relative to another drive's directory stay as they are.
std::u16string LongPathForm(std::u16string_view path, std::u16string_view current_directory);

// The device that the last part of a Windows path names, as Windows reads
// it in a plain path: "CON", "PRN", "AUX", "NUL", "COM1" to "COM9", "LPT1" to
// "LPT9", "CONIN$" or "CONOUT$" (upper case), whatever the case, extension
// and trailing blanks ("aux.json", "C:\\dir\\con "). Empty when it names
// none.
std::u16string DeviceOf(std::u16string_view path);

// The system's description of a failure as the failure line shows it: its
// first letter in lower case where the second is too ("No such file or
// directory" reads "no such file or directory"; "I/O error" stays).
std::string ReasonText(std::string_view description);

// Makes the system report file failures to the program instead of acting
// on them: a write to a closed pipe fails like any other write instead of
// ending the process, and a drive that is not ready fails instead of asking
// the user in a dialog. Called once at start-up.
void ReportFailuresAsValues();

}  // namespace fileio
