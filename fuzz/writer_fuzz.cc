// The writer on arbitrary decoded documents and option values. Its output
// must parse back to the same content, with every object's keys in byte
// order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include "cli/cli.h"
#include "cli/cli_testing.h"
#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "memory/memory.h"
#include "protojson/protojson.h"
#include "protojson/protojson_testing.h"
#include "protojson/rows.h"
#include "utf8/utf8.h"

namespace {

// Every object's keys ascend in byte order.
bool KeysSorted(std::string_view text) {
  auto objects = protojson::testing::ObjectKeys(text);
  if (!objects) {
    return false;
  }
  for (const auto& keys : *objects) {
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (!(keys[i - 1] < keys[i])) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The first bytes, up to three NULs, are option values; the rest a document.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> options;
  for (int i = 0; i < 3; ++i) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string::npos) {
      break;
    }
    options.push_back(text.substr(0, nul));
    text.erase(0, nul + 1);
  }
  cmd::ConvertCmd convert = cli::testing::Defaults(cmd::ConvertCmd::Flags());
  std::string* const targets[] = {&convert.PolicyName, &convert.PolicyPath, &convert.PolicyRule};
  for (std::size_t i = 0; i < options.size(); ++i) {
    *targets[i] = options[i];
  }

  auto checks = cmd::testing::ChecksFromText(text);
  if (!checks) {
    return 0;
  }
  procctx::Context ctx;
  auto decisions = convert.transform(ctx, std::move(*checks));
  if (!decisions) {
    std::abort();
  }
  // The whole-document reference, then the row-by-row text: the same bytes,
  // or the same failure.
  const cmd::DecisionAssertions document = cmd::testing::MessageTree(*decisions);
  memory::Buffer reference;
  auto encoded = cmd::testing::RenderTree(document, reference);
  // Handed on in pieces of a size the input picks, down to every row.
  memory::Buffer out;
  auto rendered = cmd::testing::RenderRows(*decisions, out, 1 + text.size() % 97);
  if (encoded.has_value() != rendered.has_value() ||
      (encoded ? out.view() != reference.view() : encoded.error().message != rendered.error().message)) {
    std::abort();
  }
  // The same pieces written on a thread of their own while the next are
  // rendered: the same bytes, or the same failure. (The rendering gives the
  // rows back, so they are read again.)
  auto again = convert.transform(ctx, std::move(*cmd::testing::ChecksFromText(text)));
  if (!again) {
    std::abort();
  }
  memory::Buffer overlapped;
  auto rendered_overlapped = cmd::testing::RenderRows(*again, overlapped, 1 + text.size() % 97, true);
  if (rendered_overlapped.has_value() != rendered.has_value() ||
      (rendered ? overlapped.view() != out.view() : rendered_overlapped.error().message != rendered.error().message)) {
    std::abort();
  }
  // Option texts reach the output once per assertion.
  const bool valid_options =
      document.assertions_size() == 0 ||
      (utf8::Valid(convert.PolicyName) && utf8::Valid(convert.PolicyPath) && utf8::Valid(convert.PolicyRule));
  if (encoded.has_value() != valid_options) {
    std::abort();
  }
  if (!encoded) {
    return 0;
  }
  if (!KeysSorted(out.view())) {
    std::abort();
  }
  cmd::DecisionAssertions back;
  google::protobuf::util::JsonParseOptions parse;
  if (!google::protobuf::util::JsonStringToMessage(std::string(out.view()), &back, parse).ok() ||
      !google::protobuf::util::MessageDifferencer::Equals(document, back)) {
    std::abort();
  }
  return 0;
}
