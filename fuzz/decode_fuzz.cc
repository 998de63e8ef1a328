// The input decoder on arbitrary bytes. Every failure carries the codec
// prefix. The walk's two sinks agree: both reject with the same text, or
// both accept with equal rows. Whatever the decoder
// accepts, protobuf's own JSON parser must read to the same record when it
// accepts it too (apart from the documented quirks).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "memory/memory.h"
#include "protojson/failure_prefix.h"
#include "protojson/protojson.h"
#include "protojson/protojson_testing.h"
#include "protojson/rows.h"
#include "ruleshift.pb.h"

namespace {

// The library reads an empty member key as the enclosing message itself, a
// documented difference: such documents are not compared.
bool LibraryReadsDifferently(std::string_view input) {
  auto objects = protojson::testing::ObjectKeys(input);
  if (!objects) {
    return false;
  }
  for (const auto& keys : *objects) {
    for (const std::string& key : keys) {
      if (key.empty()) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  tolmar::ruleshift::api::CheckAssertions ours;
  auto decoded = protojson::Decode(input, ours);
  auto rows = cmd::testing::ChecksFromText(input);
  if (!decoded) {
    if (!decoded.error().message.starts_with(protojson::testing::kFailurePrefix) || rows ||
        rows.error().message != decoded.error().message) {
      std::abort();
    }
    return 0;
  }
  if (!rows || !protojson::testing::SameCells(*rows, ours, cmd::CheckShape())) {
    std::abort();
  }
  if (LibraryReadsDifferently(input)) {
    return 0;
  }
  tolmar::ruleshift::api::CheckAssertions theirs;
  google::protobuf::util::JsonParseOptions options;
  options.ignore_unknown_fields = true;
  if (google::protobuf::util::JsonStringToMessage(input, &theirs, options).ok() &&
      !google::protobuf::util::MessageDifferencer::Equals(ours, theirs)) {
    std::abort();
  }
  return 0;
}
