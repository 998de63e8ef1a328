// The program, then the schema files the process-wide pool took on the way:
// `ruleshift_schemas_added [--registry] ARGS...` runs as `ruleshift
// ARGS...` does (its output, errors and status aside), then names on
// standard error each file the pool holds, and exits 3 when there is one.
// --registry asks for the whole registry first, which adds every file.
#include <cstdio>
#include <string>
#include <vector>

#include "cmd/convert.h"
#include "fileio/fileio.h"
#include "memory/memory.h"
#include "procctx/procctx.h"
#include "schema/registry.h"

int main(int argc, char** argv) {
  fileio::ReportFailuresAsValues();
  memory::ShareOneHeap();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "--registry") {
    (void)schema::Registry();
    args.erase(args.begin());
  }
  if (const auto convert = cmd::ConvertCmd::FromCommandLine(args)) {
    const procctx::Context ctx;
    (void)convert->Run(ctx);
  }
  const std::vector<std::string> added = schema::FilesAdded();
  for (const std::string& file : added) {
    (void)fileio::WriteStderr("added: " + file + "\n");
  }
  return added.empty() ? 0 : 3;
}
