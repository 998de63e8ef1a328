#include <string>

#include "args/args.h"

namespace args {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> out;
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    std::u16string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      if (line[i] == u'\\') {
        const std::size_t from = i;
        while (i < n && line[i] == u'\\') {
          ++i;
        }
        const std::size_t slashes = i - from;
        // Backslashes are plain unless a quote follows them; then each pair
        // is one backslash, and an odd one makes the quote a plain one.
        if (i == n || line[i] != u'"') {
          arg.append(slashes, u'\\');
          continue;
        }
        arg.append(slashes / 2, u'\\');
        if (slashes % 2 == 1) {
          arg.push_back(u'"');
          ++i;
          continue;
        }
      }
      if (line[i] != u'"') {
        arg.push_back(line[i]);
        ++i;
        continue;
      }
      // A doubled quote inside quotes is one plain quote, and it ends the
      // quoted part.
      if (quoted && i + 1 < n && line[i + 1] == u'"') {
        arg.push_back(u'"');
        ++i;
      }
      quoted = !quoted;
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace args
