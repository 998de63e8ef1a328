/*
 * Runs programs as child processes for the tests and reports what they printed, how they ended and
 * how much memory they held. Run does this in one blocking call: it forks, points the child's
 * standard streams at pipes, serves those pipes from one poll loop until both outputs end, and
 * then reaps the child. Start returns while its child still runs, and the two waiting functions
 * can watch such a process through /proc, where a process that is gone reads as an empty file.
 * Reaping a child of Start is left to the caller.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// A child that goes away early must show up as a failed write in the test,
// never end the test process.
const bool kIgnoreBrokenPipes = [] {
  (void)signal(SIGPIPE, SIG_IGN);
  return true;
}();

// The hexadecimal signal mask of `field` in /proc/PID/status, or nothing
// when the process has ended.
std::optional<unsigned long long> SignalMask(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The state line comes before the signal lines, so a zombie, which keeps its /proc entry until
    // it is reaped, is noticed before its mask is read.
    if (line.starts_with("State:")) {
      const std::size_t state = line.find_first_not_of(" \t", 6);
      if (state == std::string::npos || line[state] == 'Z' || line[state] == 'X') {
        return std::nullopt;
      }
    }
    // The colon keeps a longer field name with the same beginning from matching. A value of
    // 0000000000000200 reads as 0x200, the bit of signal 10.
    if (line.starts_with(field + ":")) {
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string Binary() {
  return RULESHIFT_BINARY;
}

Invocation Invocation::Shell(const std::string& script) {
  Invocation invocation({"-c", script, Binary()});
  invocation.program = "/bin/sh";
  return invocation;
}

// The argument array is built before fork, so the child needs no allocation, whose lock another
// thread might have held. A failed fork comes back as -1; the child ends with 126 when a
// redirection fails and 127 when execv does.
pid_t Start(const std::vector<std::string>& args, int stdin_fd, int stdout_fd) {
  std::string binary = Binary();
  std::vector<std::string> copies = args;
  std::vector<char*> argv = {binary.data()};
  for (std::string& arg : copies) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    for (auto [from, to] : {std::pair{stdin_fd, STDIN_FILENO}, std::pair{stdout_fd, STDOUT_FILENO}}) {
      if (from >= 0 && dup2(from, to) < 0) {
        _exit(126);
      }
    }
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

Outcome Run(const Invocation& invocation) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe");
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (invocation.stdin_text) {
      dup2(in_pipe[0], STDIN_FILENO);
    } else {
      // The pipe or open below may be handed descriptor 0 again, but each closes what it got, so
      // standard input is still closed at execv.
      close(STDIN_FILENO);
    }
    if (invocation.stdout_broken_pipe) {
      int broken[2];
      if (pipe(broken) != 0) {
        _exit(125);
      }
      close(broken[0]);
      dup2(broken[1], STDOUT_FILENO);
      close(broken[1]);
    } else if (!invocation.stdout_path.empty()) {
      int fd = open(invocation.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      close(fd);
    } else {
      dup2(out_pipe[1], STDOUT_FILENO);
    }
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    // Comes after stdout_path is opened and before execv: a relative output path counts from the
    // test's directory, a relative program path from cwd.
    if (!invocation.cwd.empty() && chdir(invocation.cwd.c_str()) != 0) {
      _exit(126);
    }
    if (invocation.address_space) {
      const rlimit limit{*invocation.address_space, *invocation.address_space};
      if (setrlimit(RLIMIT_AS, &limit) != 0) {
        _exit(124);
      }
    }
    std::vector<char*> argv;
    std::string binary = invocation.program.empty() ? Binary() : invocation.program;
    argv.push_back(binary.data());
    std::vector<std::string> args = invocation.args;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    (void)signal(SIGPIPE, SIG_DFL);
    // An ignored signal stays ignored across execv, hence the reset just above. With the default
    // action, a write to the broken pipe ends the child with status 128 + 13 = 141.
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  // While this process held a writing end, the reads below would never see the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Feed standard input from here; ignore a reader that stops early.
  (void)signal(SIGPIPE, SIG_IGN);
  std::string input = invocation.stdin_text.value_or("");
  std::size_t written = 0;
  if (!invocation.stdin_text) {
    close(in_pipe[1]);
    in_pipe[1] = -1;
  } else {
    // A blocking write of a long input could wait for a child that itself waits for its full
    // output pipe to be drained.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  }
  Outcome outcome;
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
  int open_readers = 2;
  while (open_readers > 0) {
    // Closing the pipe is what tells the child its input has ended. An empty text gets here in the
    // first round, so the child reads end of file rather than finding the stream closed.
    if (in_pipe[1] >= 0 && written == input.size()) {
      close(in_pipe[1]);
      in_pipe[1] = -1;
      fds[2].fd = -1;
    }
    fds[2].fd = in_pipe[1];
    if (poll(fds, 3, -1) < 0) {
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP can arrive with data still in the pipe, so the stream counts as ended when read
      // returns nothing, not at the hangup.
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
        char buf[65536];
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open_readers;
        } else {
          (i == 0 ? outcome.out : outcome.err).append(buf, static_cast<std::size_t>(n));
        }
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t n = write(fds[2].fd, input.data() + written, input.size() - written);
      if (n < 0) {
        // Drops the rest of the input; the next round then closes the pipe.
        written = input.size();
      } else {
        written += static_cast<std::size_t>(n);
      }
    }
  }
  if (in_pipe[1] >= 0) {
    close(in_pipe[1]);
  }
  int wstatus = 0;
  struct rusage usage {};
  wait4(pid, &wstatus, 0, &usage);
  outcome.peak_resident = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  // Exit code 3 stays 3, while an end by signal 9 becomes 137.
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return outcome;
}

bool WaitForSignalMask(int pid, const char* field, const std::vector<int>& signals, bool present) {
  unsigned long long want = 0;
  for (int signo : signals) {
    want |= 1ULL << (signo - 1);
  }
  // Checked every millisecond, for up to two minutes: the bound only stops a
  // broken run, it never decides a passing one.
  for (int i = 0; i < 120000; ++i) {
    std::optional<unsigned long long> mask = SignalMask(pid, field);
    // A process that has ended fails the wait even with `present` false, where an absent signal
    // might seem to satisfy it.
    if (!mask) {
      return false;
    }
    if (present ? (*mask & want) == want : (*mask & want) == 0) {
      return true;
    }
    usleep(1000);
  }
  return false;
}

int WaitForKernelWait(int pid, const std::string& wchan) {
  const std::string proc = "/proc/" + std::to_string(pid);
  // As above: checked every millisecond for up to two minutes.
  for (int i = 0; i < 120000; ++i) {
    const std::string stat = ReadFile(proc + "/stat");
    // The command name stands in parentheses and may itself hold ") ", so the last match is the
    // one before the state letter.
    const std::size_t state = stat.rfind(") ");
    if (state == std::string::npos || stat[state + 2] == 'Z') {
      return 0;
    }
    if (ReadFile(proc + "/wchan") == wchan) {
      return pid;
    }
    // Through the npm package's command, the program is node's child.
    std::istringstream children(ReadFile(proc + "/task/" + std::to_string(pid) + "/children"));
    for (std::string child; children >> child;) {
      if (ReadFile("/proc/" + child + "/wchan") == wchan) {
        return std::stoi(child);
      }
    }
    usleep(1000);
  }
  return 0;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ruleshift-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken away its own rights to the directory, which would stop the removal. The
  // error_code forms keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

}  // namespace e2e
