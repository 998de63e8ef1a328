// Runs the built binary as a user would and captures everything it does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number
  // The most memory the program (or the process started, with its children
  // that it waited for) held resident at once, in bytes.
  std::size_t peak_resident = 0;
};

struct Invocation {
  Invocation(std::vector<std::string> arguments, std::optional<std::string> input = std::nullopt,
             std::string directory = "", std::string stdout_file = "")
      : args(std::move(arguments)),
        stdin_text(std::move(input)),
        cwd(std::move(directory)),
        stdout_path(std::move(stdout_file)) {}

  // `/bin/sh -c script`, with the binary under test as "$0".
  static Invocation Shell(const std::string& script);

  std::vector<std::string> args;
  // Standard input: this text, or, when absent, closed.
  std::optional<std::string> stdin_text;
  // Working directory; empty keeps the current one.
  std::string cwd;
  // Standard output redirected to this file instead of captured.
  std::string stdout_path;
  // Standard output is a pipe whose reading end is already closed.
  bool stdout_broken_pipe = false;
  // The program to run instead of the binary under test.
  std::string program;
  // A bound on the child's address space in bytes (RLIMIT_AS), when set.
  std::optional<std::size_t> address_space;
};

// Starts the binary under test with `args`, standard input and output on
// the descriptors given (-1 keeps this process's), and yields its process
// id, for the tests that watch or signal it while it runs. The descriptors
// stay open here; any others the tool should not hold must be close-on-exec.
pid_t Start(const std::vector<std::string>& args, int stdin_fd, int stdout_fd);

Outcome Run(const Invocation& invocation);

// Whether the binary under test is the Windows build, run under wine: the
// system's own words and operation names in file failures differ, and some
// cases have no Windows counterpart.
inline constexpr bool kWindows = RULESHIFT_WINDOWS;
inline std::string OnPlatform(const std::string& posix, const std::string& windows) {
  return kWindows ? windows : posix;
}
// The failure of the status query of a path whose last part does not exist.
inline std::string MissingInput(const std::string& path) {
  return OnPlatform("stat " + path + ": no such file or directory\n",
                    "CreateFile " + path + ": The system cannot find the file specified.\n");
}
// The version line's system and architecture: those the program under test
// was built for, whatever machine runs the tests.
inline std::string PlatformName() {
  return RULESHIFT_PLATFORM;
}
// Whether the program under test runs in qemu's user-mode emulator: the
// emulator's own memory and signal handling stand between the test and the
// program.
inline constexpr bool kEmulated = RULESHIFT_EMULATED;
// Whether the program under test is for a 32-bit Linux (3 GiB of address
// space for a process at most, a little less under qemu).
inline constexpr bool kThirtyTwoBitLinux = std::string_view(RULESHIFT_PLATFORM) == "linux-armhf";
// Whether the program under test is the WebAssembly module, run under node
// through the web page's loader: no signals, no time zones, arguments as
// JavaScript strings, and node's own process around it.
inline constexpr bool kWebAssembly = std::string_view(RULESHIFT_PLATFORM).starts_with("wasi-");
// Whether node stands between the test and the program: the module's
// loader, or the npm package's command in front of the native program.
inline constexpr bool kThroughNode = kWebAssembly || RULESHIFT_THROUGH_NODE;
inline constexpr const char* kNodeGetsText =
    "node gets the command line as JavaScript strings, which cannot hold invalid UTF-8";
inline constexpr const char* kNodeReopensClosedStreams =
    "node opens /dev/null in place of a closed standard stream before the module starts, and a page has none to "
    "close";

// The path of the binary under test.
std::string Binary();

// A fresh, empty temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Waits until process `pid` shows every signal of `signals` in the status
// field `field` of /proc/PID/status ("SigCgt": caught) or, with `present`
// false, none of them ("ShdPnd": no longer pending). Gives up after a
// generous bound and yields whether the condition was met.
bool WaitForSignalMask(int pid, const char* field, const std::vector<int>& signals, bool present);

// Waits until process `pid`, or a child of it (the program behind the npm
// package's command), sleeps in the kernel function `wchan` (as
// /proc/PID/wchan names it), and yields the process that does. Yields 0
// when the process ends first or after a generous bound.
int WaitForKernelWait(int pid, const std::string& wchan);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);

}  // namespace e2e
