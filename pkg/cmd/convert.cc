// The command's flags and its run: the version line, or the three stages.
#include "cmd/convert.h"

#include "fileio/fileio.h"
#include "guard.h"
#include "version/version.h"

namespace cmd {

// The order here is the order in which AppOf lists the flags for the help screen and in which Fill
// pairs values with fields. A field of this record without an entry would keep its initial value
// whatever the user types.
std::vector<cli::Flag<ConvertCmd>> ConvertCmd::Flags() {
  using Flag = cli::Flag<ConvertCmd>;
  // Both flags carry both group names, which makes them exclusive but not required: with neither
  // given, parsing can succeed and Load fails later with "invalid argument".
  const std::vector<std::string> input_or_stdin = {"input", "stdin"};
  return {
      Flag::Text("Input", &ConvertCmd::Input).Short("i").Help("assertions file path").File().Xor(input_or_stdin),
      Flag::Text("Output", &ConvertCmd::Output).Short("o").Help("decisions file path").File(),
      Flag::Text("PolicyName", &ConvertCmd::PolicyName).Help("policy name").Default("policy-rebac"),
      Flag::Text("PolicyPath", &ConvertCmd::PolicyPath).Help("policy package path").Default("rebac.check"),
      Flag::Text("PolicyRule", &ConvertCmd::PolicyRule).Help("policy rule name").Default("allowed"),
      Flag::Text("IdentityType", &ConvertCmd::IdentityType)
          .Help("identity type (sub|jwt|manual|none)")
          .Default("sub")
          .Enum({"sub", "jwt", "manual", "none"}),
      Flag::Switch("StdIn", &ConvertCmd::StdIn).Name("stdin").Help("read input from StdIn").Xor(input_or_stdin),
      Flag::Switch("Version", &ConvertCmd::Version).Help("version info"),
  };
}

std::expected<ConvertCmd, cli::Ended> ConvertCmd::FromCommandLine(const std::vector<std::string>& args) {
  const std::vector<cli::Flag<ConvertCmd>> flags = Flags();
  // Parse must get the same vector that `app` was made from, because values and flags are matched
  // by index alone.
  const cli::App app = cli::AppOf(kProgram, kDescription, flags);
  const cli::Sink out = [](std::string_view text) { return fileio::WriteStdout(text); };
  const cli::Sink err = [](std::string_view text) { return fileio::WriteStderr(text); };
  return cli::Parse(app, flags, args, out, err);
}

failure::Status ConvertCmd::Run(const procctx::Context& ctx) const {
  // The stages get a context of their own, cancelled whichever way Run ends
  // (none of them asks: see procctx.h).
  procctx::Context child = procctx::Context::ChildOf(ctx);
  // Declared after `child`, so destroyed before it: Cancel runs while the context still exists, on
  // early returns too.
  struct CancelOnReturn {
    procctx::Context& ctx;
    ~CancelOnReturn() { ctx.Cancel(); }
  } cancel_on_return{child};

  // Comes before any stage, so a version request opens neither input nor output, whatever other
  // flags say.
  if (Version) {
    // A line that cannot be written is the command's failure.
    return Guarded([] { return fileio::WriteStdout(version::GetInfo().String() + "\n"); });
  }
  auto checks = load(child);
  if (!checks) {
    return std::unexpected(std::move(checks.error()));
  }
  auto decisions = transform(child, std::move(*checks));
  if (!decisions) {
    return std::unexpected(std::move(decisions.error()));
  }
  // The output is opened only inside persist, so a failed load or transform leaves an existing
  // output file untouched.
  return persist(child, std::move(*decisions));
}

}  // namespace cmd
