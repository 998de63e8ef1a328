// A document read in stretches on several threads against one walk: the
// same document written, byte for byte, or the same failure. The first
// byte chooses the threads (2 to 9); every likely element may begin a
// stretch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/cli.h"
#include "cli/cli_testing.h"
#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "memory/memory.h"
#include "procctx/procctx.h"
#include "protojson/rows.h"

namespace {

struct Written {
  bool ok = false;
  std::string text;  // the document, or the failure
};

Written Convert(const std::string& document, protojson::Split split) {
  memory::Buffer input;
  input.Append(document);
  auto checks = protojson::DecodeRows(std::move(input), cmd::CheckShape(), split);
  if (!checks) {
    return {false, checks.error().message};
  }
  const cmd::ConvertCmd convert = cli::testing::Defaults(cmd::ConvertCmd::Flags());
  procctx::Context ctx;
  auto decisions = convert.transform(ctx, std::move(*checks));
  if (!decisions) {
    return {false, decisions.error().message};
  }
  memory::Buffer out;
  auto rendered = cmd::testing::RenderRows(*decisions, out);
  if (!rendered) {
    return {false, rendered.error().message};
  }
  return {true, std::string(out.view())};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const unsigned threads = 2 + data[0] % 8;
  const std::string document(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Written one = Convert(document, {});
  const Written split = Convert(document, {.threads = threads, .min_stretch = 1});
  if (one.ok != split.ok || one.text != split.text) {
    std::abort();
  }
  return 0;
}
