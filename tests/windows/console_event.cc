// Sends a console control event to a running conversion the way the
// console host does (a thread of the target's started at
// kernelbase!CtrlRoutine) and checks that the run still completes: the
// document is whole and the status is 0.
//
//   console_event PROGRAM EVENT    (EVENT: 2 close, 5 log-off, 6 shutdown)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Generous bounds: they only stop a broken run.
constexpr DWORD kBoundMs = 120000;

int Fail(const char* what) {
  (void)std::fprintf(stderr, "console_event: %s (error %lu)\n", what, GetLastError());
  return 1;
}

// A host path as wine's drive Z: shows it.
std::wstring WindowsPath(const char* path) {
  std::wstring out = path[0] == '/' ? L"Z:" : L"";
  for (const char* p = path; *p != '\0'; ++p) {
    out.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  }
  return out;
}

bool WriteAll(HANDLE pipe, const std::string& text) {
  DWORD written = 0;
  return WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    (void)std::fprintf(stderr, "usage: console_event PROGRAM EVENT\n");
    return 2;
  }
  const auto event = static_cast<DWORD>(std::atoi(argv[2]));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read = nullptr;
  HANDLE in_write = nullptr;
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0) || !CreatePipe(&out_read, &out_write, &inherit, 0)) {
    return Fail("CreatePipe");
  }
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

  std::wstring command = L"\"" + WindowsPath(argv[1]) + L"\" --stdin";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = out_write;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    return Fail("CreateProcessW");
  }
  CloseHandle(out_write);

  // The first part of the document; once the child has taken it, it is
  // reading its input, so its handler is in place and a run is active.
  if (!WriteAll(in_write, "{\"assertions\":[")) {
    return Fail("write");
  }
  for (DWORD waited = 0;; ++waited) {
    DWORD available = 0;
    if (!PeekNamedPipe(in_read, nullptr, 0, nullptr, &available, nullptr)) {
      return Fail("PeekNamedPipe");
    }
    if (available == 0) {
      break;
    }
    if (waited >= kBoundMs) {
      return Fail("the program did not read its input");
    }
    Sleep(1);
  }

  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) {
    return Fail("no CtrlRoutine");
  }
  // A Ctrl+C first: its handler returns, so its thread ends once the
  // child's handler has taken it.
  HANDLE interrupt = CreateRemoteThread(child.hProcess, nullptr, 0, routine,
                                        reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_C_EVENT)), 0, nullptr);
  if (interrupt == nullptr || WaitForSingleObject(interrupt, kBoundMs) != WAIT_OBJECT_0) {
    return Fail("the interrupt was not handled");
  }
  HANDLE ending = CreateRemoteThread(child.hProcess, nullptr, 0, routine,
                                     reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
  if (ending == nullptr) {
    return Fail("CreateRemoteThread");
  }
  if (!WriteAll(in_write, "]}")) {
    return Fail("write");
  }
  CloseHandle(in_write);

  if (WaitForSingleObject(child.hProcess, kBoundMs) != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 99);
    return Fail("the run did not end");
  }
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  std::string output;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(out_read, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    output.append(buffer, n);
  }
  const std::string expected = "{\n \"assertions\": []\n}";
  if (status != 0 || output != expected) {
    std::fprintf(stderr, "console_event: status %lu, output \"%s\"\n", status, output.c_str());
    return 1;
  }
  return 0;
}
