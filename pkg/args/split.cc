#include <string>

#include "args/args.h"

namespace args {

namespace {

bool Blank(char16_t c) {
  return c == u' ' || c == u'\t';
}

// The program's name: quotes only switch quoting on and off, backslashes
// are plain, and a blank or tab outside quotes ends it, so a folder that
// ends in a backslash before a quote ("C:\tools dir\"prog.exe) stays a
// folder. A line that starts with a blank has an empty name.
std::u16string ProgramName(std::u16string_view line, std::size_t& i) {
  std::u16string name;
  bool quoted = false;
  for (; i < line.size() && (quoted || !Blank(line[i])); ++i) {
    if (line[i] == u'"') {
      quoted = !quoted;
    } else {
      name.push_back(line[i]);
    }
  }
  return name;
}

// One argument after the name, from `i` (not a blank) to the blank that
// ends it.
std::u16string Argument(std::u16string_view line, std::size_t& i) {
  const std::size_t n = line.size();
  std::u16string arg;
  bool quoted = false;
  while (i < n && (quoted || !Blank(line[i]))) {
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
    // A doubled quote inside quotes is one plain quote, and the quoted part
    // goes on.
    if (quoted && i + 1 < n && line[i + 1] == u'"') {
      arg.push_back(u'"');
      i += 2;
      continue;
    }
    quoted = !quoted;
    ++i;
  }
  return arg;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> out;
  if (line.empty()) {
    return out;
  }
  std::size_t i = 0;
  out.push_back(ProgramName(line, i));
  const std::size_t n = line.size();
  while (i < n) {
    if (Blank(line[i])) {
      ++i;
      continue;
    }
    out.push_back(Argument(line, i));
  }
  return out;
}

}  // namespace args
