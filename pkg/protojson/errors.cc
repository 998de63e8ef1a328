/*
 * Words the codec's failures: each text starts with kPrefix, and a position becomes line and
 * column by scanning the input from its start up to there, so the cost grows with the offset.
 */
#include "errors.h"

#include <algorithm>
#include <string>

#include "utf8/utf8.h"

namespace protojson::internal {
namespace {

// The line counts line feeds; the column counts characters since the last
// one, each invalid byte as one.
std::string LineColumn(std::string_view input, std::size_t pos) {
  // pos may equal input.size(), for a failure at the very end; beyond that substr throws
  // std::out_of_range.
  const std::string_view before = input.substr(0, pos);
  const std::size_t last_feed = before.rfind('\n');
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
  const std::size_t column = 1 + utf8::RuneCount(before.substr(line_start));
  std::string text = std::to_string(line);
  text += ':';
  text += std::to_string(column);
  return text;
}

failure::Failure WithPrefix(std::string_view lead, std::string_view input, std::size_t pos, std::string_view detail) {
  std::string text(kPrefix);
  text += lead;
  text += "(line ";
  text += LineColumn(input, pos);
  text += "): ";
  text += detail;
  return failure::Failure{std::move(text)};
}

}  // namespace

failure::Failure WithoutPosition(std::string_view detail) {
  std::string text(kPrefix);
  text += detail;
  return failure::Failure{std::move(text)};
}

failure::Failure OutOfMemory() {
  return WithoutPosition(failure::kOutOfMemory);
}

failure::Failure SyntaxError(std::string_view input, std::size_t pos, std::string_view detail) {
  return WithPrefix("syntax error ", input, pos, detail);
}

failure::Failure FieldError(std::string_view input, std::size_t pos, std::string_view detail) {
  return WithPrefix("", input, pos, detail);
}

}  // namespace protojson::internal
