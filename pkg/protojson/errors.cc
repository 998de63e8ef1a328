/*
 * Builds failure texts by appending to one string that starts with kPrefix. For a positioned
 * failure, the line and column are found by walking the input from its first byte up to the
 * position, so the work grows with the offset.
 */
#include "errors.h"

#include <string>

#include "utf8/utf8.h"

namespace protojson::internal {
namespace {

// The line counts line feeds; the column counts characters since the last
// one, each invalid byte as one. Overwritten stretches count as written.
std::string LineColumn(std::string_view input, const memory::Array<Overwritten>& overwritten, std::size_t pos) {
  std::size_t line = 1;
  std::size_t runes = 0;  // since the last line feed
  // Adds the bytes from `from` up to `to` to the running totals. A line feed resets `runes`, and
  // the text after the last one is added at the end, so calls must go left to right without
  // overlap.
  const auto count = [&](std::size_t from, std::size_t to) {
    const std::string_view part = input.substr(from, to - from);
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '\n') {
        ++line;
        line_start = i + 1;
        runes = 0;
      }
    }
    runes += utf8::RuneCount(part.substr(line_start));
  };
  std::size_t at = 0;
  for (std::size_t i = 0; i < overwritten.size(); ++i) {
    const Overwritten stretch = overwritten[i];
    // Stretches are in input order, so the first that ends past `pos` stops the loop; one ending
    // exactly at `pos` still counts.
    if (stretch.end > pos) {
      break;
    }
    // With one stretch {2, 8, 6}, `pos` 9 and no line feeds, this adds 2, the stretch 6 and the
    // final call 1: column 10.
    count(at, stretch.begin);
    runes += stretch.runes;
    at = stretch.end;
  }
  count(at, pos);
  const std::size_t column = 1 + runes;
  std::string text = std::to_string(line);
  text += ':';
  text += std::to_string(column);
  return text;
}

failure::Failure WithPrefix(std::string_view lead, std::string_view input,
                            const memory::Array<Overwritten>& overwritten, std::size_t pos, std::string_view detail) {
  std::string text(kPrefix);
  text += lead;
  text += "(line ";
  text += LineColumn(input, overwritten, pos);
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

failure::Failure SyntaxError(std::string_view input, const memory::Array<Overwritten>& overwritten, std::size_t pos,
                             std::string_view detail) {
  return WithPrefix("syntax error ", input, overwritten, pos, detail);
}

failure::Failure FieldError(std::string_view input, const memory::Array<Overwritten>& overwritten, std::size_t pos,
                            std::string_view detail) {
  return WithPrefix("", input, overwritten, pos, detail);
}

}  // namespace protojson::internal
