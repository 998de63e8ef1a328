// The program with its conversion on a given number of workers, whatever
// the machine has: `ruleshift_on_workers N ARGS...` runs as `ruleshift
// ARGS...` does, with N cores.
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "fileio/fileio.h"
#include "memory/memory.h"

int main(int argc, char** argv) {
  fileio::ReportFailuresAsValues();
  memory::ShareOneHeap();
  if (argc < 2) {
    return 2;
  }
  const auto workers = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const std::vector<std::string> args(argv + 2, argv + argc);
  const auto convert = cmd::ConvertCmd::FromCommandLine(args);
  if (!convert) {
    return convert.error() == cli::Ended::kHelp ? 0 : 1;
  }
  if (auto converted = cmd::testing::ConvertOn(*convert, workers); !converted) {
    (void)fileio::WriteStderr(converted.error().message + "\n");
    return 1;
  }
  return 0;
}
