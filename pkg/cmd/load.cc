// load: the selected input, read whole and decoded into rows of checks.
#include "cmd/convert.h"
#include "doctypes/doctypes.h"
#include "fileio/fileio.h"
#include "guard.h"
#include "memory/memory.h"
#include "procctx/procctx.h"
#include "schema/registry.h"
#include "stages.h"
#include "status/status.h"
#include "threads/threads.h"

namespace cmd {

const protojson::RowShape& CheckShape() {
  // Built by the first call and kept for the life of the process; later calls return the same
  // object, so the reference stays valid.
  static const protojson::RowShape shape = [] {
    const auto* document = doctypes::Find("tolmar.ruleshift.api.CheckAssertions");
    const auto* list = document->FindFieldByName("assertions");
    const auto* assertion = list->message_type();
    const auto* check = assertion->FindFieldByName("check");
    // A column is the path of fields from an assertion down to its cell: two steps for the texts
    // inside `check`, one for `expected`, which sits on the assertion itself.
    auto in_check = [&](const char* name) {
      return std::vector<const google::protobuf::FieldDescriptor*>{check, check->message_type()->FindFieldByName(name)};
    };
    protojson::RowShape s;
    s.document = document;
    s.list = list;
    // Must follow the order of the Column enum, since cells are fetched by those numbers:
    // kRelation is 2, so the relation path has to be third.
    s.columns = {in_check("object_type"),
                 in_check("object_id"),
                 in_check("relation"),
                 in_check("subject_id"),
                 {assertion->FindFieldByName("expected")}};
    s.registry = schema::Registry;
    return s;
  }();
  return shape;
}

failure::Result<Checks> ConvertCmd::load(const procctx::Context& /*ctx*/) const {
  // A big document is read on every core the process may use.
  return Load(*this, threads::Cores());
}

failure::Result<Checks> Load(const ConvertCmd& cmd, unsigned cores) {
  return Guarded([&]() -> failure::Result<Checks> {
    fileio::File source;
    if (cmd.StdIn) {
      source = fileio::Stdin();
    }
    // An empty path counts as not given. A named file replaces standard input as the source if a
    // caller set both.
    if (!cmd.Input.empty()) {
      auto is_directory = fileio::IsDirectory(cmd.Input);
      if (!is_directory) {
        return std::unexpected(std::move(is_directory.error()));
      }
      // Checked before opening, so a directory is reported as not found, with its path, rather
      // than as a read error.
      if (*is_directory) {
        return std::unexpected(status::Error(status::Code::kNotFound, cmd.Input));
      }
      auto opened = fileio::OpenForReading(cmd.Input);
      if (!opened) {
        return std::unexpected(std::move(opened.error()));
      }
      source = std::move(*opened);
    }
    // Reached with a closed source when neither input was chosen, for example when Input is empty
    // and StdIn is false.
    if (!source.is_open()) {
      return failure::Fail("invalid argument");
    }
    // The source closes with `source` on every way out.
    memory::Buffer input;
    if (auto read = fileio::ReadAll(source, input); !read) {
      return std::unexpected(std::move(read.error()));
    }
    // The whole input is in memory by now, so the file need not stay open while decoding runs.
    source.Close();
    return protojson::DecodeRows(std::move(input), CheckShape(), protojson::Split{.threads = cores});
  });
}

}  // namespace cmd
