// persist: the destination opened, the document rendered and written as it
// is rendered.
#include "cmd/convert.h"
#include "fileio/fileio.h"
#include "guard.h"
#include "memory/memory.h"
#include "procctx/procctx.h"
#include "render.h"
#include "stages.h"
#include "threads/threads.h"

namespace cmd {

failure::Status ConvertCmd::persist(const procctx::Context& /*ctx*/, DecisionRows decisions) const {
  return Persist(*this, std::move(decisions), threads::Cores());
}

failure::Status Persist(const ConvertCmd& cmd, DecisionRows decisions, unsigned cores) {
  return Guarded([&]() -> failure::Status {
    fileio::File destination;
    if (cmd.Output.empty()) {
      destination = fileio::Stdout();
    } else {
      auto opened = fileio::OpenForWriting(cmd.Output);
      if (!opened) {
        return std::unexpected(std::move(opened.error()));
      }
      destination = std::move(*opened);
    }
    // The destination closes with `destination` on every way out.
    // Where there is a second core, each piece is written while the next
    // is rendered.
    return RenderRows(
        decisions, [&](std::string_view text) { return fileio::WriteAll(destination, text); }, kChunk, cores > 1);
  });
}

}  // namespace cmd
