// Files through Win32 handles, binary only: paths are UTF-8 turned into
// UTF-16, and failures read "<op> <path>: <reason>" with the system's own
// US English wording of the error.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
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

std::string ReasonOf(DWORD code) {
  for (const Reason& reason : kReasons) {
    if (reason.code == code) {
      return reason.text;
    }
  }
  // US English first, then the system's own language, then the number.
  wchar_t* text = nullptr;
  DWORD n = 0;
  for (DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n != 0 && text != nullptr) {
      break;
    }
    if (text != nullptr) {
      LocalFree(text);
      text = nullptr;
    }
  }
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
  text += ReasonOf(code);
  return failure::Failure{std::move(text)};
}

// The path as the system is asked for it: UTF-16, in the long form when it
// is long, alone or with the current directory (failure texts still show it
// as given).
std::wstring Wide(const std::string& path) {
  std::u16string wide = utf8::ToUtf16(path);
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring cwd(n, L'\0');
  const DWORD got = n == 0 ? 0 : GetCurrentDirectoryW(n, cwd.data());
  cwd.resize(got < n ? got : 0);
  wide = LongPathForm(wide, std::u16string(cwd.begin(), cwd.end()));
  return std::wstring(wide.begin(), wide.end());
}

// A File holds the system's handle as an integer, as a descriptor is on
// POSIX; here it becomes the HANDLE it was.
HANDLE Handle(const File& file) {
  return reinterpret_cast<HANDLE>(file.handle());  // NOLINT(performance-no-int-to-ptr): it was a pointer
}

// A console shows UTF-16 whatever its code page: the text is turned into
// UTF-16 (an invalid byte becomes U+FFFD) and written in bounded chunks that
// keep surrogate pairs whole.
failure::Status WriteConsole(HANDLE handle, std::string_view name, std::string_view data) {
  constexpr std::size_t kChunk = 8192;
  const std::u16string text = utf8::ToUtf16(data);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t n = text.size() - at < kChunk ? text.size() - at : kChunk;
    if (at + n < text.size() && text[at + n - 1] >= 0xD800 && text[at + n - 1] <= 0xDBFF) {
      --n;
    }
    DWORD written = 0;
    if (!WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data() + at), static_cast<DWORD>(n), &written,
                       nullptr)) {
      return std::unexpected(PathError("write", name, GetLastError()));
    }
    if (written == 0) {
      return failure::Fail("short write");
    }
    at += written;
  }
  return {};
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Whether `handle` is a pipe whose end was put in non-blocking mode
// (PIPE_NOWAIT), where a read finds no data yet or a write finds no room;
// then waits a moment, as such a pipe can be waited on no other way, and
// the caller asks again: the pipe is read and written as if it blocked.
bool WaitedForNonBlockingPipe(HANDLE handle) {
  DWORD state = 0;
  if (GetFileType(handle) != FILE_TYPE_PIPE ||
      !GetNamedPipeHandleState(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) || (state & PIPE_NOWAIT) == 0) {
    return false;
  }
  Sleep(1);
  return true;
}

failure::Status WriteHandle(HANDLE handle, std::string_view name, std::string_view data) {
  if (IsConsole(handle)) {
    return WriteConsole(handle, name, data);
  }
  while (!data.empty()) {
    const DWORD chunk = data.size() > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!WriteFile(handle, data.data(), chunk, &written, nullptr)) {
      return std::unexpected(PathError("write", name, GetLastError()));
    }
    if (written == 0) {
      if (WaitedForNonBlockingPipe(handle)) {
        continue;
      }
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
    CloseHandle(Handle(*this));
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

// Opened write-only, so that a pipe's writer does not read its own data;
// but the console (CON, CONOUT$) is opened as CONOUT$ with read access too,
// which it needs before it takes UTF-16 text. An existing hidden or system
// file keeps those attributes, as a shell redirect keeps them (CreateFile
// refuses to truncate one without them).
failure::Result<File> OpenForWriting(const std::string& path) {
  const std::u16string device = DeviceOf(utf8::ToUtf16(path));
  if (device == u"CON" || device == u"CONOUT$") {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      return File(reinterpret_cast<std::intptr_t>(console), path);
    }
  }
  const std::wstring wide = Wide(path);
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  const DWORD existing = GetFileAttributesW(wide.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    const DWORD kept = existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (kept != 0) {
      attributes = kept;
    }
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::unexpected(PathError("open", path, GetLastError()));
  }
  return File(reinterpret_cast<std::intptr_t>(handle), path);
}

namespace {

// Typed input arrives as UTF-16 and becomes UTF-8. A Ctrl+Z anywhere ends
// the input, as the C runtime's text mode ends it; a read that Ctrl+C cut
// short is read again.
failure::Status ReadConsole(HANDLE handle, const std::string& name, memory::Buffer& into) {
  constexpr DWORD kChunk = 4096;
  std::u16string pending;  // a high surrogate waiting for its pair
  for (;;) {
    char16_t buffer[kChunk];
    DWORD n = 0;
    SetLastError(NO_ERROR);
    if (!ReadConsoleW(handle, buffer, kChunk, &n, nullptr)) {
      return std::unexpected(PathError("read", name, GetLastError()));
    }
    if (n == 0) {
      if (GetLastError() == ERROR_OPERATION_ABORTED) {
        continue;
      }
      break;
    }
    std::u16string_view got(buffer, n);
    bool end = false;
    const std::size_t stop = got.find(u'\x1A');
    if (stop != std::u16string_view::npos) {
      got = got.substr(0, stop);
      end = true;
    }
    pending += got;
    std::size_t keep = 0;
    if (!end && !pending.empty() && pending.back() >= 0xD800 && pending.back() <= 0xDBFF) {
      keep = 1;
    }
    const std::string text = utf8::FromUtf16(std::u16string_view(pending).substr(0, pending.size() - keep));
    if (!into.TryReserve(text.size())) {
      return std::unexpected(PathError("read", name, ERROR_NOT_ENOUGH_MEMORY));
    }
    into.Append(text);
    pending.erase(0, pending.size() - keep);
    if (end) {
      break;
    }
  }
  if (!pending.empty()) {
    const std::string text = utf8::FromUtf16(pending);
    if (!into.TryReserve(text.size())) {
      return std::unexpected(PathError("read", name, ERROR_NOT_ENOUGH_MEMORY));
    }
    into.Append(text);
  }
  return {};
}

}  // namespace

failure::Status ReadAll(const File& file, memory::Buffer& into) {
  if (IsConsole(Handle(file))) {
    return ReadConsole(Handle(file), file.name(), into);
  }
  // A regular file tells its size up front: it is read in pieces of what
  // is left of it, and its end is then confirmed with a small read.
  std::size_t expected = 0;
  LARGE_INTEGER size{};
  if (GetFileType(Handle(file)) == FILE_TYPE_DISK && GetFileSizeEx(Handle(file), &size) && size.QuadPart > 0) {
    expected = static_cast<std::size_t>(size.QuadPart);
  }
  // A stream is read in chunks of twice what the last read gave, from 64 KiB
  // up to 16 MiB, so that a pipe that gives little at a time is not met with
  // room for much more.
  constexpr std::size_t kFirstChunk = std::size_t{1} << 16;
  constexpr std::size_t kLastChunk = std::size_t{1} << 24;
  std::size_t stream_chunk = expected > 0 ? std::size_t{1} << 12 : kFirstChunk;
  for (;;) {
    std::size_t chunk = stream_chunk;
    if (into.size() < expected) {
      chunk = expected - into.size();
    }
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
      if (code == ERROR_NO_DATA && WaitedForNonBlockingPipe(Handle(file))) {
        continue;
      }
      return std::unexpected(PathError("read", file.name(), code));
    }
    if (n == 0) {
      return {};
    }
    into.Commit(n);
    if (into.size() > expected) {
      stream_chunk = std::clamp(std::size_t{n} * 2, kFirstChunk, kLastChunk);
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

// A write to a closed pipe already fails with an error on Windows; the
// dialogs about drives that are not ready or files that cannot be opened go,
// and so does the one after a crash, which would keep the process waiting.
void ReportFailuresAsValues() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
}

}  // namespace fileio
