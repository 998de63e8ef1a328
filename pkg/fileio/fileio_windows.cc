// Files through Win32 handles, binary only: paths are UTF-8 turned into
// UTF-16, and failures read "<op> <path>: <reason>" with the system's own
// US English wording of the error.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>
#include <utility>

#include "fileio/fileio.h"
#include "utf8/utf8.h"

namespace fileio {
namespace {

// Windows' texts for the errors a file operation of this tool can meet,
// as a program that asks for US English gets them. Other systems that run
// Windows programs word them differently, so these come from here.
struct Reason {
  DWORD code;
  const char* text;
};
constexpr Reason kReasons[] = {
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
};

std::string ReasonText(DWORD code) {
  for (const Reason& reason : kReasons) {
    if (reason.code == code) {
      return reason.text;
    }
  }
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) {
    return "winapi error #" + std::to_string(code);
  }
  std::u16string wide(reinterpret_cast<const char16_t*>(text), n);
  LocalFree(text);
  while (!wide.empty() && (wide.back() == u'\n' || wide.back() == u'\r')) {
    wide.pop_back();
  }
  return utf8::FromUtf16(wide);
}

failure::Failure PathError(std::string_view op, std::string_view path, DWORD code) {
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += ReasonText(code);
  return failure::Failure{std::move(text)};
}

std::wstring Wide(const std::string& path) {
  const std::u16string wide = utf8::ToUtf16(path);
  return std::wstring(wide.begin(), wide.end());
}

HANDLE Handle(const File& file) {
  return reinterpret_cast<HANDLE>(file.handle());
}

failure::Status WriteHandle(HANDLE handle, std::string_view name, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = data.size() > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!WriteFile(handle, data.data(), chunk, &written, nullptr)) {
      return std::unexpected(PathError("write", name, GetLastError()));
    }
    if (written == 0) {
      return failure::Fail("short write");
    }
    data.remove_prefix(written);
  }
  return {};
}

File StandardStream(DWORD which, const char* name) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr) {
    handle = INVALID_HANDLE_VALUE;
  }
  return File(reinterpret_cast<std::intptr_t>(handle), name);
}

}  // namespace

void File::Close() {
  if (handle_ != kClosed) {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kClosed;
  }
}

// A standard stream that the process lacks is still a source: reading it
// fails, as reading a closed descriptor does elsewhere.
File Stdin() {
  File file = StandardStream(STD_INPUT_HANDLE, "/dev/stdin");
  return file.is_open() ? std::move(file) : File(0, "/dev/stdin");
}
File Stdout() {
  File file = StandardStream(STD_OUTPUT_HANDLE, "/dev/stdout");
  return file.is_open() ? std::move(file) : File(0, "/dev/stdout");
}

// As the status query of a path does on Windows: open the path itself
// (directories too), then ask its type and attributes; a file that another
// process holds is looked up in its directory instead.
failure::Result<bool> IsDirectory(const std::string& path) {
  const std::wstring wide = Wide(path);
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION) {
      return std::unexpected(PathError("CreateFile", path, code));
    }
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      return std::unexpected(PathError("FindFirstFile", path, GetLastError()));
    }
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  const File opened(reinterpret_cast<std::intptr_t>(handle), path);
  SetLastError(NO_ERROR);
  if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return std::unexpected(PathError("GetFileType", path, GetLastError()));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    // Devices and pipes tell no attributes: they are not directories.
    return false;
  }
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

failure::Result<File> OpenForReading(const std::string& path) {
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::unexpected(PathError("open", path, GetLastError()));
  }
  return File(reinterpret_cast<std::intptr_t>(handle), path);
}

failure::Result<File> OpenForWriting(const std::string& path) {
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::unexpected(PathError("open", path, GetLastError()));
  }
  return File(reinterpret_cast<std::intptr_t>(handle), path);
}

failure::Status ReadAll(const File& file, memory::Buffer& into) {
  // A regular file tells its size up front, which saves regrowing.
  std::size_t chunk = std::size_t{1} << 16;
  LARGE_INTEGER size{};
  if (GetFileType(Handle(file)) == FILE_TYPE_DISK && GetFileSizeEx(Handle(file), &size) && size.QuadPart > 0) {
    chunk = static_cast<std::size_t>(size.QuadPart) + 1;
  }
  for (;;) {
    const DWORD want = chunk > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(chunk);
    if (!into.TryReserve(want)) {
      return std::unexpected(PathError("read", file.name(), ERROR_NOT_ENOUGH_MEMORY));
    }
    DWORD n = 0;
    if (!ReadFile(Handle(file), into.Tail(want), want, &n, nullptr)) {
      const DWORD code = GetLastError();
      // The writer of a pipe has closed its end: that is the end of input.
      if (code == ERROR_BROKEN_PIPE) {
        return {};
      }
      return std::unexpected(PathError("read", file.name(), code));
    }
    if (n == 0) {
      return {};
    }
    into.Commit(n);
    if (chunk < (std::size_t{1} << 24)) {
      chunk *= 2;
    }
  }
}

failure::Status WriteAll(const File& file, std::string_view data) {
  return WriteHandle(Handle(file), file.name(), data);
}

failure::Status WriteStdout(std::string_view data) {
  return WriteHandle(GetStdHandle(STD_OUTPUT_HANDLE), "/dev/stdout", data);
}

failure::Status WriteStderr(std::string_view data) {
  return WriteHandle(GetStdHandle(STD_ERROR_HANDLE), "/dev/stderr", data);
}

// A write to a closed pipe already fails with an error on Windows.
void KeepRunningOnClosedPipes() {}

}  // namespace fileio
