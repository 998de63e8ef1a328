#include "errors.h"

#include <string>

#include "utf8/utf8.h"

namespace protojson::internal {
namespace {

// The line counts line feeds; the column counts characters since the last
// one, each invalid byte as one.
std::string LineColumn(std::string_view input, std::size_t pos) {
  const std::string_view before = input.substr(0, pos);
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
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
