// Process entry: a bare invocation asks for help; signals only cancel the
// process context; a failed command prints its text and exits 1.
#include <string>
#include <vector>

#include "args/args.h"
#include "cli/cli.h"
#include "cmd/convert.h"
#include "failure/failure.h"
#include "fileio/fileio.h"
#include "memory/memory.h"
#include "procctx/procctx.h"

namespace {

// Writes the text and the line feed apart, so that a failure about memory
// needs none to be printed.
int exitErr(const failure::Failure& err) {
  (void)fileio::WriteStderr(err.message);
  (void)fileio::WriteStderr("\n");
  return 1;
}

int run(const std::vector<std::string>& args) {
  // The process context, under a root that is never cancelled; an interrupt
  // or termination cancels it and no more (procctx.h says why).
  procctx::Context background;
  procctx::Context ctx = procctx::Context::ChildOf(background);
  procctx::SignalCapture capture(ctx);

  const auto convert = cmd::ConvertCmd::FromCommandLine(args);
  if (!convert) {
    // The parser has printed help (status 0) or usage and an error (1).
    return convert.error() == cli::Ended::kHelp ? 0 : 1;
  }
  if (auto result = convert->Run(ctx); !result) {
    return exitErr(result.error());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe or a drive that is not ready must surface as a failure,
  // not end the process or wait on a dialog.
  fileio::ReportFailuresAsValues();
  // The conversion's worker threads share the main thread's heap.
  memory::ShareOneHeap();
  struct Call {
    int argc;
    char** argv;
    int status;
  } call{argc, argv, 1};
  const bool ran = memory::RunCatchingOutOfMemory(
      [](void* context) {
        Call& c = *static_cast<Call*>(context);
        std::vector<std::string> arguments = args::FromMain(c.argc, c.argv);
        if (arguments.empty()) {
          arguments.emplace_back("--help");
        }
        c.status = run(arguments);
      },
      &call);
  if (!ran) {
    // The command turns this into its own failure; only reading the command
    // line gets here. Printed without allocating.
    (void)fileio::WriteStderr(failure::kOutOfMemory);
    (void)fileio::WriteStderr("\n");
    return 1;
  }
  return call.status;
}
